#pragma once

class StampStore;

// Renders every stamp, as the application does at its first use, and waits for the worker.
void loadStampsAndWait(StampStore &store);
