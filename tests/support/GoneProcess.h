#pragma once

#include <QtGlobal>

// The id of a process that has ended, for folders a killed program would have left.
qint64 GonePid();
