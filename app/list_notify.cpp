// The list view's notifications to the main window: info tips, sorting by a header click, drawing,
// and the mouse.
#include <windows.h>
#include <commctrl.h>
#include <stddef.h>
#include <string.h>

#include "app/alarms.h"
#include "app/columns.h"
#include "app/handed_over.h"
#include "app/handles.h"
#include "app/links.h"
#include "app/main_window.h"
#include "foundation/text.h"

// A click on the sort column's header reverses the order; a click on another sorts by it ascending.
static void OnColumnClick(int position) {
  if (position != nSortColumn) {
    SetSortArrow(hListView, nSortColumn, FALSE);
    nSortDirection = 0;
  } else {
    nSortDirection = nSortDirection ? 0 : 1;
  }
  SetSortArrow(hListView, position, TRUE);
  nSortColumn = position;
  SortStockList(hListView, position);
}

// The control reads the colours back from the record it sent. Without the version-6 manifest that
// record ends after iSubItem, so nothing past it is read or written.
static LRESULT OnCustomDraw(void* notification) {
  NMLVCUSTOMDRAW draw;
  memset(&draw, 0, sizeof draw);
  memcpy(&draw, notification, offsetof(NMLVCUSTOMDRAW, iSubItem) + sizeof draw.iSubItem);
  LRESULT answer = OnListCustomDraw(&draw);
  char* sent = (char*)notification;
  memcpy(sent + offsetof(NMLVCUSTOMDRAW, clrText), &draw.clrText, sizeof draw.clrText);
  memcpy(sent + offsetof(NMLVCUSTOMDRAW, clrTextBk), &draw.clrTextBk, sizeof draw.clrTextBk);
  return answer;
}

LRESULT OnListNotify(HWND hwnd, void* notification) {
  NMHDR header = ReadHandedOver<NMHDR>(notification);
  switch (header.code) {
    case LVN_GETINFOTIPA: {
      NMLVGETINFOTIPA tip = ReadHandedOver<NMLVGETINFOTIPA>(notification);
      if (tip.pszText && tip.cchTextMax > 0)
        CopyCut(tip.pszText, (size_t)tip.cchTextMax,
                "double-click to visit the source site\r\nfor additional information and charts");
      return 0;
    }
    case LVN_COLUMNCLICK: OnColumnClick(ReadHandedOver<NMLISTVIEW>(notification).iSubItem); return 0;
    case NM_CUSTOMDRAW: return header.hwndFrom == hListView ? OnCustomDraw(notification) : 0;
    case NM_RCLICK: ShowListContextMenu(hwnd); return 0;
    case NM_DBLCLK: ViewSymbolAtSource(hwnd, 0); return 0;
  }
  return 0;
}
