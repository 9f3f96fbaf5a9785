#pragma once

class QApplication;

// The common look of every window: CJK fonts standing in for the Windows
// font names the screens were designed with, and one style sheet.
namespace Look {
void mapFonts();
void apply(QApplication &app);
} // namespace Look
