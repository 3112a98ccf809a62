/*
 * Handlers that the main window calls for its menu commands and timers: exit, purging the history,
 * the stock, data-settings and column dialogs, the row commands and the quit and banner ticks. The
 * row commands act on the stock held in nContextMenuStock, not on the row now under the cursor.
 * The quit countdown is a file-wide counter that OnQuitTick lowers and QuitCountdownEnded reads.
 */
#include "app/main_commands.h"

#include <stdio.h>

#include "app/alarms.h"
#include "app/columns.h"
#include "app/dialogs.h"
#include "app/handles.h"
#include "app/links.h"
#include "app/main_window.h"
#include "app/status_strip.h"
#include "banner/player.h"
#include "foundation/settings.h"
#include "quotes/cycle.h"
#include "quotes/network.h"
#include "quotes/sources.h"
#include "store/stocks.h"

// Ticks of IDT_QUIT left before the program closes; never reset (the quit cannot be stopped).
static short nQuitCountdown = 3;

// All three timers are stopped before the window is destroyed.
void OnExitCommand(HWND hwnd) {
  KillTimer(hwnd, IDT_TICK);
  KillTimer(hwnd, IDT_BANNER);
  KillTimer(hwnd, IDT_QUIT);
  DestroyWindow(hwnd);
}

void OnPurgeHistoryCommand(HWND hwnd) {
  if (MessageBoxA(hwnd, "Do you want to purge all old quotes history and compact the tarnwick.db file",
                  "Purge Quotes History", MB_YESNO) == IDYES)
    PurgeOldQuotes(hwnd);
}

void OnStocksCommand(HWND hwnd) {
  // Only a dialog result of 1 clears nSecondsToUpdate.
  if (ShowStockDialog(hwnd) == 1) nSecondsToUpdate = 0;
}

void OnDataSettingsCommand(HWND hwnd) {
  if (ShowDataSettingsDialog(hwnd) != 1) return;
  UpdateWindowTitle(hwnd);
  ReloadStockList(hListView);
  // The source is read back from the settings after the dialog; 3 is used when none is stored.
  nQuoteSource = IniGetInt(hwnd, "Options", "Source", 3);
  LayoutMainWindow(hwnd);
  InvalidateRect(hwnd, NULL, TRUE);
}

void OnColumnsCommand(HWND hwnd) {
  // Widths are synced before the dialog; only an accepted dialog rebuilds the columns and reloads
  // the list to fill them.
  SyncColumnWidths();
  if (ShowColumnsDialog(hwnd) != 1) return;
  CreateListColumns(hwnd);
  ReloadStockList(hListView);
}

void OnEditStockCommand(HWND hwnd) { EditListedStock(hwnd, nContextMenuStock); }

void OnDeleteStockCommand(HWND hwnd) { DeleteListedStock(hwnd, nContextMenuStock); }

void OnViewRowCommand(HWND hwnd, int chart) { ViewStockAtSource(hwnd, nContextMenuStock, chart); }

void OnQuitTick(HWND hwnd) {
  --nQuitCountdown;
  // Starting at 3, the first tick shows 2, the second 1, and the third posts WM_CLOSE.
  if (nQuitCountdown <= 0) {
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return;
  }
  char text[40];
  snprintf(text, sizeof text, "Quitting in %d seconds", nQuitCountdown);
  SetStatusText(hwnd, text, 1);
}

// TRUE once the third tick has posted WM_CLOSE, and from then on, since the counter is never
// reset.
BOOL QuitCountdownEnded(void) { return nQuitCountdown <= 0; }

void OnBannerTick(HWND hwnd) {
  // Only while nBannerRunning is exactly 1: the banner's timer step runs, then WM_PAINT is sent
  // straight to the window.
  if (nBannerRunning != 1) return;
  MngOnTimer();
  SendMessageA(hwnd, WM_PAINT, 0, 0);
}
