#pragma once

#include <QFont>

// Both windows and their controls are set in bold Arial (or its metric twin).
QFont ArialBold(double points);
