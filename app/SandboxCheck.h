#pragma once

// The browser's sandbox, as Chromium has it: it cannot work for root, so as root the browser does
// not start unless the user turned the sandbox off on purpose. Decided before the application
// object exists, since the engine reads its switches from the environment when it starts.
namespace SandboxCheck {

// Whether Qt WebEngine's own switches turn the sandbox off: QTWEBENGINE_DISABLE_SANDBOX set (to any
// value, as the engine takes it), or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS.
bool TurnedOffByEnvironment();

// Called by main() before a command that starts the browser. `noSandbox` (--no-sandbox) turns the
// sandbox off through QTWEBENGINE_DISABLE_SANDBOX. Running as root with the sandbox on, it says on
// stderr what to do instead and returns false; the program then exits 2.
bool Prepare(bool noSandbox);

} // namespace SandboxCheck
