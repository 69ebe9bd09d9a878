"""pdftotext writes a right-to-left run in visual order inside embedding marks (U+202B or
U+202E ... U+202C); our page text keeps the order in which the characters are read."""

RIGHT_TO_LEFT = {"\u202b", "\u202e"}
LEFT_TO_RIGHT = {"\u202a", "\u202d"}
POP = "\u202c"


def logical_order(text):
    """pdftotext's text with its embedded right-to-left runs in logical order, marks dropped."""
    def run(position, right_to_left):
        # The pieces of the run that starts at `position`, up to its closing mark; a nested run
        # is one piece. Answers the run's text and the position after it.
        pieces = []
        while position < len(text):
            character = text[position]
            position += 1
            if character == POP:
                break
            if character in RIGHT_TO_LEFT or character in LEFT_TO_RIGHT:
                piece, position = run(position, character in RIGHT_TO_LEFT)
                pieces.append(piece)
            else:
                pieces.append(character)
        return "".join(reversed(pieces) if right_to_left else pieces), position

    result, position = [], 0
    while position < len(text):
        piece, position = run(position, False)
        result.append(piece)
    return "".join(result)
