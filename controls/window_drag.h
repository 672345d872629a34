// Moving a caption-less window by pressing on any spot that does not take the click itself.
#pragma once

class QWidget;

// Installs the dragging on `window`; it lives as long as the window.
void EnableWindowDrag(QWidget* window);
