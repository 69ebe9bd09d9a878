#pragma once

// The web engine draws with contexts shared with the application's one shared drawing context.
// Making that context is costly (it loads the system's OpenGL driver), so it is made only when
// the web engine is about to be loaded, not when the application starts. Main thread.
namespace WebEngineSharing {

// Makes the application's shared drawing context unless there is one (or no GUI).
void prepare();

} // namespace WebEngineSharing
