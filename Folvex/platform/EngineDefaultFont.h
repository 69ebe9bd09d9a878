#pragma once

class QFont;

// Sets the engine's default font, the font it uses where it needs one and none is named.
void setEngineDefaultFont(const QFont &font);
