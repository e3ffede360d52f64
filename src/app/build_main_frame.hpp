#pragma once
// The one place where the workstation's GUI is put together: the main
// frame, then every area's windows and command family, then the wiring
// between areas that no area may do itself.

#include <memory>

namespace kro {

struct AppContext;
class MainFrame;
class QtMessenger;
class Workstation;

// The frame with every area registered and its children arranged. Without
// a workstation only the areas that need no databases register (the
// synthetic channels of --demo).
std::unique_ptr<MainFrame> build_main_frame(AppContext& ctx, QtMessenger& messenger, Workstation* workstation = nullptr);

}  // namespace kro
