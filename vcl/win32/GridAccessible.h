// The grid's window for screen readers: an accessible table (Microsoft Active Accessibility)
// with a row object per row and a cell object per cell, and the events of its changes.
#pragma once

#include <windows.h>

#include "ControlWindow.h"

namespace vcl::win32 {

// Answers WM_GETOBJECT: the table's IAccessible for OBJID_CLIENT, 0 for other objects.
LRESULT GridAccessibleObject(ControlWindow& record, WPARAM wParam, LPARAM lParam);

// Raises the events for what changed since the last call: the focus and the selection when the
// current cell or the range moved, a reorder when the rows were filled again.
void NotifyGridChanges(ControlWindow& record);

// Raises the focus event for the current cell (the window took the focus).
void NotifyGridFocus(ControlWindow& record);

// The window is going: every object handed out answers CO_E_OBJNOTCONNECTED from now on.
void DisconnectGridAccessible(ControlWindow& record);

}  // namespace vcl::win32
