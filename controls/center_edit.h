// Vertical centring of a single-line edit's text, after its font has been set.
#pragma once

class QLineEdit;

void CenterEditTextVertically(QLineEdit* edit);
