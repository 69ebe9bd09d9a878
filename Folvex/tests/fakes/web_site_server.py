#!/usr/bin/env python3
"""A small web site on 127.0.0.1 for the web import tests.

Serves the folder given as the first argument, each page a little slowly so that loads overlap,
and counts what it was asked for: GET /__stats answers {"most_at_once": n, "requests": {path: n}}.
Prints the port it listens on as its first line.
"""
import json
import sys
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from functools import partial

lock = threading.Lock()
running = 0
most_at_once = 0
requests = {}


class Handler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        global running, most_at_once
        if self.path == "/__stats":
            with lock:
                body = json.dumps({"most_at_once": most_at_once, "requests": requests}).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        page = self.path.endswith(".html")
        with lock:
            requests[self.path] = requests.get(self.path, 0) + 1
            if page:
                running += 1
                most_at_once = max(most_at_once, running)
        try:
            if page:
                time.sleep(0.3)
            super().do_GET()
        finally:
            if page:
                with lock:
                    running -= 1


server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
