// What screen readers learn of the owner-drawn controls: the static's text, the check button's
// role and state. Qt knows the other controls from their base classes.
#pragma once

// Registers the descriptions with Qt's accessibility, once; the controls call it themselves.
void InstallControlsAccessibility();
