// Window tests may run on a bare X server: the window-manager atoms are made before the first window
// opens and kept for the whole run.
#include "WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct WindowManagerAtomsEnvironment : testing::Environment
{
    std::unique_ptr<vorn2::x11::WindowManagerAtoms> atoms;

    void SetUp() override { atoms = std::make_unique<vorn2::x11::WindowManagerAtoms>(); }
    void TearDown() override { atoms.reset(); }
};

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment (new WindowManagerAtomsEnvironment);
} // namespace
