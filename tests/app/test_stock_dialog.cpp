// The stock dialog against a real database and list: adding, editing, Quick Add and cash.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/dialogs.h"
#include "app/handles.h"
#include "app/options.h"
#include "foundation/settings.h"
#include "resources/resource.h"
#include "store/database.h"
#include "store/queue_record.h"
#include "store/stocks.h"
#include "tests/app/dialog_driver.h"
#include "tests/store/test_support.h"

namespace {

// A new store with the given ini text, a list with the columns "0,11,20", and the stocks loaded
// into it; each test starts from this.
void FreshPortfolio(const char* tag, const std::string& ini) {
  FreshStore(tag, ini);
  MakeList("0,11,20");
  InitLoadStocks(hListView);
}

// Counts stock rows matching the where text; Count("1") counts them all.
int Count(const std::string& where) { return oDatabase.GetInt(("select count(*) from stock where " + where).c_str()); }

// Opens the stock dialog with no owner, runs act on the box captioned "Stock" and returns the
// dialog's result.
INT_PTR RunStockDialog(const std::function<void(HWND)>& act) {
  return RunModal([] { return ShowStockDialog(NULL); }, {{"Stock", act}});
}

// The Error box's text after typing into field and pressing button; the dialog stays open after it.
std::string ToldBySave(int field, int button, const char* typed) {
  // Three steps in order: the typed save fails, the Error box is read and closed, then the
  // still-open Stock dialog is shut by its close box, which must give 0.
  std::string told;
  EXPECT_EQ(RunModal([] { return ShowStockDialog(NULL); },
                     {{"Stock", [&](HWND d) { SetText(d, field, typed); Press(d, button); }},
                      {"Error", [&](HWND box) { told = MessageText(box); Press(box, IDOK); }},
                      {"Stock", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }}}),
            0);
  return told;
}

}  // namespace

TEST(StockDialog, AddsTheFirstWordAndSavesCashAndCase) {
  struct Case {
    bool upper;
    const char *typed, *saved;
  } cases[] = {{true, "  ibm intc", "IBM"}, {false, "brk.b", "brk.b"}};
  for (const Case& c : cases) {
    // Uppercase=1 in the ini is why the box starts checked; the second case clears it and the ini
    // then holds 0.
    FreshPortfolio("stockadd", "[Options]\r\nUppercase=1\r\n");
    // Shown in the dialog as "7.00".
    dCash = 7.0;
    INT_PTR result = RunStockDialog([&](HWND d) {
      EXPECT_EQ(ItemText(d, IDC_STOCK_CASH), "7.00");
      EXPECT_TRUE(Checked(d, IDC_STOCK_UPPERCASE));
      if (!c.upper) Press(d, IDC_STOCK_UPPERCASE);
      SetText(d, IDC_STOCK_SYMBOL, c.typed);
      SetText(d, IDC_STOCK_WARNBELOW, "10.5");
      SetText(d, IDC_STOCK_SHARES, "100");
      // Text that is not a number: the cost saves as 0 and the cash becomes 0, written to the ini
      // as "0.000000".
      SetText(d, IDC_STOCK_COST, "junk");
      SetText(d, IDC_STOCK_CASH, "lots");
      Press(d, IDC_STOCK_ADDCHANGE);
    });
    // A saved add ends the dialog with 1.
    EXPECT_EQ(result, 1);
    // The untouched warn-above field saves as null, not 0.
    EXPECT_EQ(Count(std::string("symbol = '") + c.saved + "' and warn_below = 10.5 and warn_above is null and "
                    "shares_owned = 100 and cost_basis = 0"), 1);
    EXPECT_EQ(Count("1"), 1);
    ASSERT_EQ(ListRows(), 1);
    EXPECT_EQ(CellText(0, 0), c.saved);
    EXPECT_EQ(dCash, 0.0);
    EXPECT_EQ(IniText("Options", "Cash"), "0.000000");
    EXPECT_EQ(IniText("Options", "Uppercase"), c.upper ? "1" : "0");
  }
  oDatabase.Close();
}

TEST(StockDialog, BlankSymbolKeepsTheDialogOpenAndTheCloseBoxEndsIt) {
  FreshPortfolio("stockblank", "");
  std::vector<DialogStep> steps = {{"Stock", [](HWND d) {
                                      // Only blanks and a tab count as no symbol.
                                      SetText(d, IDC_STOCK_SYMBOL, "   \t ");
                                      SetText(d, IDC_STOCK_CASH, "55");
                                      // OK with no symbol saves nothing and puts the focus back on
                                      // the symbol field.
                                      Command(d, IDOK);
                                      EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_STOCK_SYMBOL));
                                      Command(d, IDCANCEL);  // Escape does nothing
                                    }},
                                   {"Stock", [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); }}};
  // The close box ends the dialog with 0.
  EXPECT_EQ(RunModal([] { return ShowStockDialog(NULL); }, steps), 0);
  EXPECT_EQ(Count("1"), 0);
  // The typed cash of 55 is not written either.
  EXPECT_EQ(IniText("Options", "Cash"), "<missing>");
  oDatabase.Close();
}

TEST(StockDialog, QuickAddKeepsExistingHoldings) {
  FreshPortfolio("quickadd", "");
  // IBM is saved first with its own limits, holdings and sort text.
  SaveStockRecord(0, "IBM", 90, 150, 100, 12.5, 0, "a");
  INT_PTR result = RunStockDialog([](HWND d) {
    // Commas, blanks, tabs and line ends all separate symbols and empty ones are skipped; ibm
    // matches the saved IBM whatever its case, and TOOLONGSYM1 is not saved, which leaves three
    // stocks.
    SetText(d, IDC_STOCK_QUICKLIST, "aapl, msft\r\nibm\tTOOLONGSYM1,,\r\n");
    Press(d, IDC_STOCK_QUICKADD);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Count("1"), 3);
  EXPECT_EQ(Count("symbol = 'IBM' and warn_below = 90 and warn_above = 150 and shares_owned = 100 and "
                  "cost_basis = 12.5 and sort_order = 'a'"), 1);
  // The new symbols keep their typed case, as this ini leaves Uppercase unset, with no shares and
  // no limits.
  EXPECT_EQ(Count("symbol in ('aapl', 'msft') and shares_owned = 0 and warn_below is null"), 2);
  EXPECT_EQ(ListRows(), 2);  // the two new ones; IBM was never loaded into this list

  // symbols the file does not take, for a reason other than a holder: told, and the dialog stays
  oDatabase.SQLCall("create trigger no before insert on stock begin select raise(abort, 'no'); end");
  // Store errors go to a real message box, which the driver finds by its caption "Error".
  pfnStoreMessageBox = MessageBoxA;
  std::string told = ToldBySave(IDC_STOCK_QUICKLIST, IDC_STOCK_QUICKADD, "intc ko");
  // Both refused symbols are named in one message, joined by ", ", with the database's own text
  // after "reports:".
  EXPECT_EQ(told.find("intc, ko could not be saved: the database file"), 0u) << told;
  EXPECT_NE(told.find("reports: no"), std::string::npos) << told;
  oDatabase.Close();
}

// A file that is not a database: the load says so once, and so does an add, neither as another program.
TEST(StockDialog, AFileThatIsNotADatabaseIsToldAsSuch) {
  FreshStore("notadb", "");
  // 8192 bytes of 'x' replace the file's content.
  WriteBytes(oDatabase.szDatabasePath, std::string(8192, 'x'));
  MakeList("0");
  EXPECT_FALSE(InitLoadStocks(hListView) || bStockListStale);  // not tried again: it would only say so again
  pfnStoreMessageBox = MessageBoxA;
  std::string told = ToldBySave(IDC_STOCK_SYMBOL, IDC_STOCK_ADDCHANGE, "IBM");
  // gLastBoxText holds the load's message; only the first 41 characters of the save's message are
  // compared.
  EXPECT_EQ(gLastBoxText + "|" + told.substr(0, 41),
            "The stock list could not be read: the database file\n" + std::string(oDatabase.szDatabasePath) +
                "\nreports: file is not a database|IBM could not be saved: the database file");
  oDatabase.Close();
}

TEST(StockDialog, EditsTheRowUnderTheCursorAndAddChangeUpdatesAKnownSymbol) {
  FreshPortfolio("stockedit", "");
  SaveStockRecord(0, "AAA", 0, 0, 5, 1, 0, "");
  // NoValue leaves both limits null, which the dialog shows as empty fields.
  long long rowid = SaveStockRecord(0, "BBB", NoValue, NoValue, 10, 12.5, 0.25, "z");
  InitLoadStocks(hListView);
  ASSERT_EQ(ListRows(), 2);
  CursorLock cursor;
  ShowWindow(GetParent(hListView), SW_SHOWNOACTIVATE);
  ShowWindow(hListView, SW_SHOW);
  RECT item = {LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(hListView, LVM_GETITEMRECT, 1, (LPARAM)&item);
  // A point 200 pixels in and halfway down row 1, the BBB row, made into screen coordinates so
  // EditStockUnderCursor finds BBB under the cursor.
  POINT pt = {200, (item.top + item.bottom) / 2};
  ClientToScreen(hListView, &pt);
  SetCursorPos(pt.x, pt.y);
  RunModal([] { return EditStockUnderCursor(hMainWnd); },
           {{"Stock", [](HWND d) {
               EXPECT_EQ(ItemText(d, IDC_STOCK_SYMBOL), "BBB");
               // An existing stock's symbol cannot be edited.
               EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_STOCK_SYMBOL)));
               EXPECT_EQ(ItemText(d, IDC_STOCK_WARNBELOW), "");
               EXPECT_EQ(ItemText(d, IDC_STOCK_WARNABOVE), "");
               // Cost and option show four decimals: 12.5 becomes "12.5000".
               EXPECT_EQ(ItemText(d, IDC_STOCK_COST), "12.5000");
               EXPECT_EQ(ItemText(d, IDC_STOCK_OPTION), "0.2500");
               EXPECT_EQ(ItemText(d, IDC_STOCK_SORT), "z");
               SetText(d, IDC_STOCK_SHARES, "11");
               Command(d, IDOK);
             }}});
  // Only the shares changed; the cost is kept.
  EXPECT_EQ(Count("rowid = " + std::to_string(rowid) + " and shares_owned = 11 and cost_basis = 12.5"), 1);

  // a new stock with a symbol the portfolio has: the typed values go to that stock
  RunStockDialog([](HWND d) {
    // Lower-case aaa finds AAA, so the count stays at 2 and AAA's shares become 7.
    SetText(d, IDC_STOCK_SYMBOL, "aaa");
    SetText(d, IDC_STOCK_SHARES, "7");
    Command(d, IDOK);
  });
  EXPECT_EQ(Count("1"), 2);
  EXPECT_EQ(Count("symbol = 'AAA' and shares_owned = 7"), 1);

  // the stock deleted meanwhile: the failed save is told and the dialog keeps what was typed
  pfnStoreMessageBox = MessageBoxA;
  std::string told;
  RunModal([] { return EditStockUnderCursor(hMainWnd); },
           {{"Stock", [&](HWND d) {
               // BBB's row is deleted while its dialog is open.
               oDatabase.Run(("delete from stock where rowid = " + std::to_string(rowid)).c_str());
               SetText(d, IDC_STOCK_SHARES, "12");
               Command(d, IDOK);
             }},
            {"Error", [&](HWND box) { told = MessageText(box); Press(box, IDOK); }},
            {"Stock", [](HWND d) {
               // The typed 12 is still there after the error.
               EXPECT_EQ(ItemText(d, IDC_STOCK_SHARES), "12");
               SendMessageA(d, WM_CLOSE, 0, 0);
             }}});
  EXPECT_EQ(told.find("BBB could not be saved: the database file"), 0u) << told;
  EXPECT_NE(told.find("no longer holds it."), std::string::npos) << told;
  ShowWindow(GetParent(hListView), SW_HIDE);
  oDatabase.Close();
}

// Another program writing to the file refuses the save: the user is told, the dialog stays, the list and
// the file keep what they held (AAA with 5 shares alone), and the next press saves once it let go.
TEST(StockDialog, ASaveAnotherProgramRefusesIsToldAndTriedAgain) {
  // Three saves: a new IBM, a change to the existing AAA, and a Quick Add where aaa is already
  // held, so the message names aapl and msft alone.
  const struct { int field, button; const char *typed, *told, *saved; int rows; } cases[] = {
      {IDC_STOCK_SYMBOL, IDC_STOCK_ADDCHANGE, "IBM", "IBM could", "symbol = 'IBM'", 2},
      {IDC_STOCK_SYMBOL, IDC_STOCK_ADDCHANGE, "AAA", "AAA could", "shares_owned = 7", 1},
      {IDC_STOCK_QUICKLIST, IDC_STOCK_QUICKADD, "aapl aaa msft", "aapl, msft could", "shares_owned = 0", 3}};
  for (const auto& c : cases) {
    FreshPortfolio("stockheld", "");
    SaveStockRecord(0, "AAA", 0, 0, 5, 0, 0, "");
    InitLoadStocks(hListView);
    sqlite3* other = NULL;
    sqlite3_open(oDatabase.szDatabasePath, &other);
    // The second connection's immediate transaction holds the file's write lock until the commit
    // in tell.
    sqlite3_exec(other, "begin immediate; insert into portfolio (name) values ('theirs')", NULL, NULL, NULL);
    pfnStoreMessageBox = MessageBoxA;
    std::string told;
    auto save = [&](HWND d) { Press(d, c.button); };
    auto type = [&](HWND d) { SetText(d, IDC_STOCK_SHARES, "7"); SetText(d, c.field, c.typed); save(d); };
    // Read while the lock is held: the row count, the first row's second cell and the count of
    // matching saves; then the commit lets go before OK.
    auto tell = [&](HWND box) {
      told = MessageText(box) + "|" + std::to_string(ListRows()) + " " + CellText(0, 1) + " " +
             std::to_string(Count(c.saved));
      sqlite3_exec(other, "commit", NULL, NULL, NULL);
      Press(box, IDOK);
    };
    // Save, Error, then the same button again, which now succeeds and ends the dialog with 1.
    EXPECT_EQ(RunModal([] { return ShowStockDialog(NULL); }, {{"Stock", type}, {"Error", tell}, {"Stock", save}}), 1);
    sqlite3_close(other);
    EXPECT_EQ(told.find(std::string(c.told) + " not be saved because another program is using the database file"), 0u);
    // Before the retry the list had only AAA, showing "5.000", and nothing matching the save was
    // stored.
    EXPECT_EQ(told.substr(told.find('|')), "|1 5.000 0");
    // After it, IBM adds a row, AAA stays alone, and Quick Add gives AAA, aapl and msft.
    EXPECT_EQ(ListRows(), c.rows);
    EXPECT_NE(Count(c.saved), 0);
  }
  oDatabase.Close();
}
