#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures by resource id (Ids::IDB_... and Ids::IDI_... / IDR_MAINFRAME).
// An id without artwork gives a null pixmap or an empty icon.
QPixmap LoadBitmapResource(int id);
QIcon LoadIconResource(int id);
