// Adding and changing stocks, Quick Add of many symbols, and the cash amount of the net worth.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/dialogs.h"
#include "app/handles.h"
#include "app/links.h"
#include "app/options.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "quotes/hosts.h"
#include "quotes/sources.h"
#include "resources/resource.h"
#include "store/queue_record.h"
#include "store/stocks.h"
#include "store/store_quote.h"

#define FIELD_TEXT_SIZE 20      // symbol, numbers and sort text: 19 characters each
#define CASH_TEXT_SIZE 100
#define QUICK_ADD_MAX_LENGTH 9  // longer Quick Add tokens are dropped

static const int kNumberFields[] = {IDC_STOCK_WARNBELOW, IDC_STOCK_WARNABOVE, IDC_STOCK_SHARES, IDC_STOCK_COST,
                                    IDC_STOCK_OPTION};

static void ShowNumber(HWND hDlg, int id, double value) {
  if (value == (double)NoValue) return;  // an empty field, not "-16384.0000"
  char text[64];
  snprintf(text, sizeof text, "%0.4lf", value);
  SetDlgItemTextA(hDlg, id, text);
}

static void OnInitStockDialog(HWND hDlg, long long rowid) {
  CenterOnParent(hDlg);
  static const int kCleared[] = {IDC_STOCK_SYMBOL, IDC_STOCK_WARNBELOW, IDC_STOCK_WARNABOVE, IDC_STOCK_SHARES,
                                 IDC_STOCK_COST,   IDC_STOCK_OPTION,    IDC_STOCK_ROWID,     IDC_STOCK_SORT};
  for (int id : kCleared) SetDlgItemTextA(hDlg, id, "");
  if (rowid > 0) {
    EnableWindow(GetDlgItem(hDlg, IDC_STOCK_SYMBOL), FALSE);
    char text[32];
    snprintf(text, sizeof text, "%lld", rowid);
    SetDlgItemTextA(hDlg, IDC_STOCK_ROWID, text);
    QueueRecord rec;
    ReadAnswer answer = LoadQueueRecordLV(hListView, 0, &rec, (int)rowid);
    if (Unread(answer)) {
      // Empty fields saved back would wipe the stock's limits and holding.
      TellDatabaseFailure(GetParent(hDlg), ShownRecord(rowid, &rec) ? rec.symbol : "The stock", "read", answer);
      EndDialog(hDlg, 0);
      return;
    }
    if (answer == ReadAnswer::kValue) {
      SetDlgItemTextA(hDlg, IDC_STOCK_SYMBOL, rec.symbol);
      const double values[] = {rec.warn_below, rec.warn_above, rec.shares_owned, rec.cost_basis, rec.option_price};
      for (int i = 0; i < 5; ++i) ShowNumber(hDlg, kNumberFields[i], values[i]);
      SetDlgItemTextA(hDlg, IDC_STOCK_SORT, rec.sort_order);
    }
  }
  char cash[64];
  snprintf(cash, sizeof cash, "%0.2lf", dCash);
  SetDlgItemTextA(hDlg, IDC_STOCK_CASH, cash);
  // From the file each time: nothing else keeps this setting in memory.
  SetCheck(hDlg, IDC_STOCK_UPPERCASE, IniGetInt(hDlg, "Options", "Uppercase", 1) != 0);
}

static double ReadNumberField(HWND hDlg, int id) {
  char text[FIELD_TEXT_SIZE] = "";
  GetDlgItemTextA(hDlg, id, text, sizeof text);
  double value = 0.0;
  if (sscanf(text, "%lf", &value) != 1) value = 0.0;
  return value;
}

// Puts a saved stock into the list (a new row, or its existing one updated).
static void ShowSavedStock(long long rowid) {
  if (rowid <= 0) return;
  QueueRecord rec;
  ReadAnswer answer = LoadQueueRecordLV(hListView, 0, &rec, (int)rowid);
  if (answer == ReadAnswer::kValue) StoreQuote(hListView, &rec, false);
  else if (answer == ReadAnswer::kRefused) bStockListStale = TRUE;  // loaded again once the file is free
}

static void OnSaveStock(HWND hDlg) {
  char text[FIELD_TEXT_SIZE] = "";
  GetDlgItemTextA(hDlg, IDC_STOCK_SYMBOL, text, sizeof text);
  char symbol[FIELD_TEXT_SIZE] = "";
  // Only the first word counts; a text of blanks alone is an empty symbol.
  if (sscanf(text, "%19s", symbol) != 1) symbol[0] = 0;
  TrimLeft(symbol);
  TrimRight(symbol);
  if (!symbol[0]) {
    SetFocus(GetDlgItem(hDlg, IDC_STOCK_SYMBOL));
    return;
  }
  if (IsChecked(hDlg, IDC_STOCK_UPPERCASE)) UpperCase(symbol);
  double values[5];
  for (int i = 0; i < 5; ++i) values[i] = ReadNumberField(hDlg, kNumberFields[i]);
  char sortText[FIELD_TEXT_SIZE] = "";
  GetDlgItemTextA(hDlg, IDC_STOCK_SORT, sortText, sizeof sortText);
  char rowidText[32] = "";
  GetDlgItemTextA(hDlg, IDC_STOCK_ROWID, rowidText, sizeof rowidText);
  long long rowid = atoll(rowidText);
  // Rowid 0 finds a symbol the portfolio has and updates it with what the user typed.
  ReadAnswer outcome;
  long long saved =
      SaveStockRecord(rowid, symbol, values[0], values[1], values[2], values[3], values[4], sortText, &outcome);
  if (saved <= 0) {
    // Nothing was written: the dialog stays with what was typed, for another try or to be copied.
    TellDatabaseFailure(hDlg, symbol, "saved", outcome);
    return;
  }
  ShowSavedStock(saved);

  char cash[CASH_TEXT_SIZE] = "";
  GetDlgItemTextA(hDlg, IDC_STOCK_CASH, cash, sizeof cash);
  dCash = 0.0;
  if (sscanf(cash, "%lf", &dCash) != 1) dCash = 0.0;
  snprintf(cash, sizeof cash, "%02lf", dCash);
  IniPutString(hDlg, "Options", "Cash", cash);
  bUppercase = PutFlagSetting(hDlg, "Options", "Uppercase", IsChecked(hDlg, IDC_STOCK_UPPERCASE));
  EndDialog(hDlg, 1);
}

// kValue when the portfolio holds symbol.
static ReadAnswer FindSymbol(const char* symbol) {
  QueueRecord rec;
  ClearQueueRecord(&rec);
  CopyCut(rec.symbol, sizeof rec.symbol, symbol);
  ReadAnswer answer = FindStockBySymbol(&rec);
  return answer == ReadAnswer::kValue && rec.rowid <= 0 ? ReadAnswer::kNoRow : answer;
}

// Appends token to the comma list in list (of size bytes).
static void ListToken(char* list, size_t size, const char* token) {
  size_t used = strlen(list);
  snprintf(list + used, size - used, "%s%s", used ? ", " : "", token);
}

static void OnQuickAdd(HWND hDlg) {
  HWND edit = GetDlgItem(hDlg, IDC_STOCK_QUICKLIST);
  int length = GetWindowTextLengthA(edit);
  char* text = (char*)malloc((size_t)length + 10);
  char refused[200] = "", failed[200] = "", reason[DB_ERROR_TEXT_SIZE] = "";
  if (text) {
    GetWindowTextA(edit, text, length + 10);
    for (char* token = strtok(text, " \t\r\n,"); token; token = strtok(NULL, " \t\r\n,")) {
      if (strlen(token) > QUICK_ADD_MAX_LENGTH) continue;
      // Saving with zeros over a stock the user already holds would wipe its limits and holding; not
      // knowing whether it is held, nothing is saved.
      ReadAnswer outcome = FindSymbol(token);
      if (outcome == ReadAnswer::kValue) continue;
      if (outcome == ReadAnswer::kNoRow) ShowSavedStock(SaveStockRecord(0, token, 0.0, 0.0, 0.0, 0.0, 0.0, "", &outcome));
      if (outcome == ReadAnswer::kRefused) {
        ListToken(refused, sizeof refused, token);
      } else if (outcome != ReadAnswer::kValue) {
        // The first failure's words: a refusal after it would put its own there.
        if (!failed[0]) oDatabase.CopyErrorText(reason, sizeof reason);
        ListToken(failed, sizeof failed, token);
      }
    }
    free(text);
  }
  // Another try adds what was not; the symbols added meanwhile are skipped as held.
  if (failed[0]) TellDatabaseFailure(hDlg, failed, "saved", ReadAnswer::kFailed, reason);
  if (refused[0]) TellDatabaseFailure(hDlg, refused, "saved", ReadAnswer::kRefused);
  if (!failed[0] && !refused[0]) EndDialog(hDlg, 1);
}

static void OnSymbolSearch(HWND hDlg) {
  OpenHostPage(hDlg, nQuoteSource == SRC_UK_YAHOO ? HOST_UK_LIST : HOST_YAHOO, "/l");
}

INT_PTR CALLBACK StockDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      OnInitStockDialog(hDlg, (long long)(int)lParam);
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) FocusFirstTypingField(hDlg);
      return FALSE;
    case WM_CLOSE:
      EndDialog(hDlg, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDC_STOCK_ADDCHANGE: OnSaveStock(hDlg); return TRUE;
        case IDC_STOCK_QUICKADD: OnQuickAdd(hDlg); return TRUE;
        case IDC_STOCK_SEARCH: OnSymbolSearch(hDlg); return TRUE;
      }
      return TRUE;  // Escape (IDCANCEL) does nothing: the dialog has no Cancel button
  }
  return FALSE;
}

INT_PTR EditStockUnderCursor(HWND owner) {
  return EditListedStock(owner, StockUnderCursor(hListView));
}

INT_PTR EditListedStock(HWND owner, long long rowid) {
  if (FindStockRow(hListView, rowid) < 0) return -1;  // it left the list meanwhile
  return ShowDialog(owner, IDD_STOCK, StockDlgProc, (LPARAM)rowid);
}

INT_PTR ShowStockDialog(HWND owner) {
  return ShowDialog(owner, IDD_STOCK, StockDlgProc, 0);
}
