#pragma once

// Registers the windows of the assessment part with the main window's navigation.
namespace Assessment {
void registerWindows();
}
