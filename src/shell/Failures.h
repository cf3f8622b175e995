#pragma once
// Showing a failure on a screen: failureMessage (core/FailureText.h) in the words of the screen the
// owner lies on.

#include "core/FailureText.h"

class QWidget;

// The message of the TSForm that owner is or lies on (its message table), shown with showInfo.
void showFailure(const std::exception& e, QWidget* owner);
// The lookup of the TSForm that owner is or lies on; empty without one.
FailureWords failureWordsOf(QWidget* owner);
