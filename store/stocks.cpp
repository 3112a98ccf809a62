#include "store/stocks.h"

#include <commctrl.h>
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/columns.h"
#include "app/handles.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "quotes/cycle.h"
#include "quotes/sources.h"
#include "store/database.h"
#include "store/queue_record.h"
#include "store/schema.h"
#include "store/store_quote.h"

long long nPortfolioRowid = 0;
int(WINAPI* pfnStoreMessageBox)(HWND, LPCSTR, LPCSTR, UINT) = MessageBoxA;

// text with each "'" doubled, for an SQL literal.
static std::string SqlQuoted(const char* text) {
  std::vector<char> out(strlen(text) * 2 + 1);
  ReplaceStringInto(out.data(), out.size(), text, "'", "''");
  return std::string(out.data());
}

// printf into a string of any length.
static std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
static std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(NULL, 0, format, copy);
  va_end(copy);
  std::string s(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) vsnprintf(&s[0], (size_t)n + 1, format, args);
  va_end(args);
  return s;
}

static void BindNumberOrNull(sqlite3_stmt* s, int i, double v, bool isNull) {
  if (isNull) sqlite3_bind_null(s, i);
  else sqlite3_bind_double(s, i, v);
}

// The answer a change's last step gives: kValue when it ran to its end.
static ReadAnswer ChangeAnswer(int rc) { return rc == SQLITE_DONE ? ReadAnswer::kValue : AnswerOf(rc); }

// A new portfolio named quotedName becomes the current one (kValue).
static ReadAnswer CreatePortfolio(const std::string& quotedName) {
  ReadAnswer answer =
      ChangeAnswer(oDatabase.Run(Format("insert into portfolio (name) values ('%s')", quotedName.c_str()).c_str()));
  if (answer == ReadAnswer::kValue) nPortfolioRowid = oDatabase.LastInsertRowid();
  return answer;
}

// Moves the [Stocks] list of older versions into the current portfolio; true when every stock
// was inserted (or was there already).
static bool MigrateStocksSection(HWND hwnd) {
  bool allStored = true;
  std::vector<char> keys = IniGetAllKeys(hwnd, "Stocks");
  for (const char* key = keys.data(); *key; key += strlen(key) + 1) {
    QueueRecord rec;
    memset(&rec, 0, sizeof rec);
    ClearQueueRecord(&rec);
    // The value is stored under the key as written, with 0xA9 standing for "=".
    LoadStockIniSettingsKey(hwnd, &rec, key);
    std::string symbol(key);
    for (char& c : symbol)
      if ((unsigned char)c == 0xA9) c = '=';
    if (nQuoteSource == SRC_YAHOO && rec.stock_type != 0) {
      symbol += MarketTable[rec.stock_type].suffix;
      rec.stock_type = 0;
    }
    if (symbol.size() > MAX_SYMBOL_LENGTH) {
      WriteLog("InitLoadStocks:symbol too long, not moved: %s", symbol.c_str());
      continue;
    }
    snprintf(rec.symbol, sizeof rec.symbol, "%s", symbol.c_str());

    CDbLock lock(oDatabase);
    std::string sql = Format("select rowid from stock where portfolio_rowid = %lld and symbol = '%s'",
                             nPortfolioRowid, SqlQuoted(rec.symbol).c_str());
    long long found;
    ReadAnswer answer = oDatabase.ReadValue(sql.c_str(), &found);
    if (answer == ReadAnswer::kValue) continue;
    if (answer != ReadAnswer::kNoRow) {
      allStored = false;  // the next load looks again
      continue;
    }
    bool ok = RunBoundStatement(
        "insert into stock (portfolio_rowid, symbol, stock_type, warn_below, warn_above, shares_owned, "
        "cost_basis) values (?, ?, ?, ?, ?, ?, ?) ",
        [&rec](sqlite3_stmt* s) {
          sqlite3_bind_int64(s, 1, nPortfolioRowid);
          sqlite3_bind_text(s, 2, rec.symbol, -1, SQLITE_STATIC);
          sqlite3_bind_int(s, 3, rec.stock_type);
          BindNumberOrNull(s, 4, rec.warn_below, rec.warn_below == NoValue);
          BindNumberOrNull(s, 5, rec.warn_above, rec.warn_above == NoValue);
          BindNumberOrNull(s, 6, rec.shares_owned, rec.shares_owned == NoValue);
          BindNumberOrNull(s, 7, rec.cost_basis, rec.cost_basis == NoValue);
        }) == SQLITE_DONE;
    if (!ok) allStored = false;
  }
  return allStored;
}

BOOL bStockListStale = FALSE;

// Selects the portfolio named by the title (quoted for SQL) into nPortfolioRowid (kValue); for any
// other answer the file could not tell which one it is, and nPortfolioRowid stays as it was.
static ReadAnswer SelectPortfolio(const std::string& quotedTitle, bool stocksInDatabase) {
  long long id = 0;
  ReadAnswer answer =
      oDatabase.ReadValue(Format("select rowid from portfolio where name = '%s'", quotedTitle.c_str()).c_str(), &id);
  if (answer == ReadAnswer::kValue && id > 0) {
    nPortfolioRowid = id;
    return answer;
  }
  if (Unread(answer)) return answer;
  if (stocksInDatabase) {
    // Another title: show the first portfolio; a new file has none yet, so make it.
    long long lowest = 0;
    answer = oDatabase.ReadValue("select min(rowid) from portfolio", &lowest);
    if (Unread(answer)) return answer;
    if (lowest > 0) {
      nPortfolioRowid = lowest;
      return ReadAnswer::kValue;
    }
  }
  return CreatePortfolio(quotedTitle);
}

// The [Options] TitleBar text as the portfolio's name, quoted for SQL.
static std::string QuotedTitle(HWND hwnd) {
  char title[500];
  IniGetString(hwnd, "Options", "TitleBar", title, sizeof title, "Stocks");
  TrimRight(title);
  if (!title[0]) snprintf(title, sizeof title, "%s", "Stocks");
  return SqlQuoted(title);
}

bool InitLoadStocks(HWND hListView) {
  szYahooExtraCallQuery[0] = 0;
  CreateOrUpgradeSchema();
  oDatabase.OpenDatabase();
  oDatabase.BeginTransaction();

  int stocksInDatabase = IniGetInt(hListView, "Options", "StocksInDatabase", 0);
  // While the file cannot be read, the list keeps what it showed.
  ReadAnswer answer = SelectPortfolio(QuotedTitle(hListView), stocksInDatabase != 0);
  bool selected = answer == ReadAnswer::kValue;
  // Marked as moved only when every stock reached an existing portfolio; a rerun skips those already
  // there.
  if (selected && stocksInDatabase == 0 && MigrateStocksSection(hListView)) {
    // On disk before the settings file says so: a program ended before its next commit would
    // otherwise lose the whole list, with the mark forbidding a second move.
    bool committed = oDatabase.CommitTransaction();
    oDatabase.BeginTransaction();
    if (committed) IniPutString(hListView, "Options", "StocksInDatabase", "1");
  }

  std::string sql = Format(QUEUE_RECORD_SELECT " and portfolio.rowid = %lld)" QUEUE_RECORD_TODAY
                           "  order by lower(stock.symbol) ",
                           nPortfolioRowid);
  // Read everything first: the list is filled without the database lock.
  std::vector<QueueRecord> rows;
  if (selected) {
    CDbLock lock(oDatabase);
    sqlite3_stmt* stmt = NULL;
    if (!oDatabase.hDb || sqlite3_prepare_v2(oDatabase.hDb, sql.c_str(), -1, &stmt, NULL) != SQLITE_OK) {
      answer = oDatabase.hDb ? AnswerOf(sqlite3_errcode(oDatabase.hDb)) : ReadAnswer::kFailed;
      WriteLog("InitLoadStocks:sqlite3_prepare error: %s\n%s", oDatabase.hDb ? oDatabase.KeepLibraryError() : "",
               sql.c_str());
    } else if (stmt) {
      rows = LoadQueueRecords(stmt, &answer);
    }
    sqlite3_finalize(stmt);
  }
  // Only a refusal passes by itself; a damaged file stays damaged, and a load tried again every few
  // seconds would only say so again.
  bStockListStale = answer == ReadAnswer::kRefused;
  if (Unread(answer)) {
    WriteLog("InitLoadStocks:the database file cannot be read now: the list stays as it was");
    ShowKeptRows(hListView);
    if (answer == ReadAnswer::kFailed) TellDatabaseFailure(GetParent(hListView), "The stock list", "read", answer);
    return false;
  }
  SendMessageA(hListView, LVM_DELETEALLITEMS, 0, 0);
  ForgetShownRecord(0);
  BeginListUpdate(hListView);
  for (QueueRecord& rec : rows) AppendQuoteRow(hListView, &rec);
  EndListUpdate(hListView);
  return true;
}

void TellDatabaseFailure(HWND owner, const char* symbols, const char* done, ReadAnswer answer, const char* reason) {
  char words[DB_ERROR_TEXT_SIZE];
  if (reason) CopyCut(words, sizeof words, reason);
  else oDatabase.CopyErrorText(words, sizeof words);
  char text[DB_ERROR_TEXT_SIZE + 500];
  if (answer == ReadAnswer::kRefused)
    snprintf(text, sizeof text,
             "%s could not be %s because another program is using the database file\n%s\n\n"
             "Please try again in a moment.",
             symbols, done, oDatabase.szDatabasePath);
  else if (answer == ReadAnswer::kNoRow)
    snprintf(text, sizeof text, "%s could not be %s: the database file\n%s\nno longer holds it.", symbols, done,
             oDatabase.szDatabasePath);
  else
    snprintf(text, sizeof text, "%s could not be %s: the database file\n%s\nreports: %s", symbols, done,
             oDatabase.szDatabasePath, words[0] ? words : "an unknown failure");
  WriteLog("%s could not be %s: %s: %s", symbols, done, oDatabase.szDatabasePath,
           answer == ReadAnswer::kRefused  ? "another program holds it"
           : answer == ReadAnswer::kNoRow ? "it no longer holds it"
                                          : words);
  pfnStoreMessageBox(owner, text, "Error", MB_OK | MB_ICONEXCLAMATION);
}

// The text of a failure of the store's own, kept where the library's messages go.
static void NoteFailure(const char* text) {
  CDbLock lock(oDatabase);
  CopyCut(oDatabase.szErrorText, DB_ERROR_TEXT_SIZE, text);
}

long long SaveStockRecord(long long rowid, const char* symbol, double warnBelow, double warnAbove,
                          double sharesOwned, double costBasis, double optionPrice, const char* sortText,
                          ReadAnswer* outcome) {
  ReadAnswer unasked;
  if (!outcome) outcome = &unasked;
  if (!symbol) symbol = "";
  if (!sortText) sortText = "";
  *outcome = ReadAnswer::kFailed;
  if (rowid == 0 && strlen(symbol) > MAX_SYMBOL_LENGTH) {
    WriteLog("SaveStockRecord:symbol too long: %s", symbol);
    NoteFailure("the symbol is longer than 29 characters");
    return 0;
  }
  CDbLock lock(oDatabase);
  // A user's change starts from what other programs committed meanwhile: a transaction that read an
  // older state of the file would have it refused for as long as it lasts.
  oDatabase.RestartIdleTransaction();
  // A load that could not read the file has not found the portfolio a new stock belongs to: it is
  // looked for now, as the file may have become free since.
  if (rowid == 0 && nPortfolioRowid <= 0 &&
      (*outcome = SelectPortfolio(QuotedTitle(hListView), IniGetInt(hListView, "Options", "StocksInDatabase", 0) != 0)) !=
          ReadAnswer::kValue)
    return 0;
  if (rowid == 0) {
    char lower[100];
    snprintf(lower, sizeof lower, "%s", symbol);
    for (char* p = lower; *p; ++p) *p = (char)tolower((unsigned char)*p);
    std::string sql = Format("select rowid from stock where lower(symbol) = '%s' and portfolio_rowid = %lld",
                             SqlQuoted(lower).c_str(), nPortfolioRowid);
    long long found = 0;
    ReadAnswer answer = oDatabase.ReadValue(sql.c_str(), &found);
    // Unless the file said whether the portfolio holds the symbol, an insert could add it twice.
    if (Unread(answer)) {
      *outcome = answer;
      return 0;
    }
    if (answer == ReadAnswer::kValue && found > 0) rowid = found;
  }
  auto bindNumbers = [=](sqlite3_stmt* s, int first) {
    BindNumberOrNull(s, first, warnBelow, warnBelow == 0 || warnBelow == NoValue);
    BindNumberOrNull(s, first + 1, warnAbove, warnAbove == 0 || warnAbove == NoValue);
    BindNumberOrNull(s, first + 2, sharesOwned, sharesOwned == NoValue);
    BindNumberOrNull(s, first + 3, costBasis, costBasis == NoValue);
    BindNumberOrNull(s, first + 4, optionPrice, optionPrice == NoValue);
  };
  if (rowid == 0) {
    *outcome = ChangeAnswer(RunBoundStatement(
        "insert into stock (portfolio_rowid, symbol, stock_type, warn_below, warn_above, shares_owned, "
        "cost_basis, option_price, sort_order) values (?, ?, 0, ?, ?, ?, ?, ?, ?) ",
        [&](sqlite3_stmt* s) {
          sqlite3_bind_int64(s, 1, nPortfolioRowid);
          sqlite3_bind_text(s, 2, symbol, -1, SQLITE_STATIC);
          bindNumbers(s, 3);
          sqlite3_bind_text(s, 8, sortText, -1, SQLITE_STATIC);
        }));
    if (*outcome != ReadAnswer::kValue) return 0;
    NoteStockEdit(symbol);
    return oDatabase.LastInsertRowid();
  }
  *outcome = ChangeAnswer(RunBoundStatement(
      "update stock set warn_below = ?, warn_above = ?, shares_owned = ?, cost_basis = ?, option_price = ?, "
      "sort_order = ?  where rowid = ? ",
      [&](sqlite3_stmt* s) {
        bindNumbers(s, 1);
        sqlite3_bind_text(s, 6, sortText, -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 7, rowid);
      }));
  if (*outcome != ReadAnswer::kValue) return 0;
  // A stock deleted meanwhile saved nothing: the dialog must not report success.
  if (sqlite3_changes(oDatabase.hDb) == 0) {
    *outcome = ReadAnswer::kNoRow;
    return 0;
  }
  NoteStockEdit(symbol);
  return rowid;
}

long long StockUnderCursor(HWND list) {
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(list, &pt);
  // Hit-tested inside the first column, so a click anywhere along the row finds it.
  LVHITTESTINFO hit;
  memset(&hit, 0, sizeof hit);
  hit.pt.x = 10;
  hit.pt.y = pt.y;
  return ListRowStock(list, (int)SendMessageA(list, LVM_HITTEST, 0, (LPARAM)&hit));
}

void ListRowSymbol(HWND list, int row, char* out, int size) {
  LVITEMA item;
  memset(&item, 0, sizeof item);
  item.pszText = out;
  item.cchTextMax = size;
  SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)&item);
}

long long ListRowStock(HWND list, int row) {
  if (row < 0) return 0;
  LVITEMA item;
  memset(&item, 0, sizeof item);
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item) && item.lParam > 0 ? (long long)item.lParam : 0;
}

std::vector<long long> ListedStocks(HWND list) {
  std::vector<long long> ids;
  int count = list ? (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : 0;
  for (int row = 0; row < count; ++row)
    if (long long rowid = ListRowStock(list, row)) ids.push_back(rowid);
  return ids;
}

int FindStockRow(HWND list, long long rowid) {
  if (rowid < 1) return -1;
  LVFINDINFOA find;
  memset(&find, 0, sizeof find);
  find.flags = LVFI_PARAM;
  find.lParam = (LPARAM)rowid;
  return (int)SendMessageA(list, LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&find);
}

void DeleteStockUnderCursor(HWND hwnd) { DeleteListedStock(hwnd, StockUnderCursor(hListView)); }

// Deletes the stock and its quotes, both or neither.
static ReadAnswer DeleteStockRows(long long rowid) {
  char sql[100];
  CDbLock lock(oDatabase);
  // Inside the batch, so that the release only merges: a release that had to commit could be refused
  // and leave the delete pending unseen.
  oDatabase.BeginTransaction();
  oDatabase.RestartIdleTransaction();  // as for a save
  int rc = oDatabase.Run("savepoint delete_stock");
  if (rc != SQLITE_DONE) return AnswerOf(rc);
  snprintf(sql, sizeof sql, "delete from quote where stock_rowid = %lld", rowid);
  rc = oDatabase.Run(sql);
  if (rc == SQLITE_DONE) {
    snprintf(sql, sizeof sql, "delete from stock where rowid = %lld", rowid);
    rc = oDatabase.Run(sql);
  }
  if (rc == SQLITE_DONE) return ChangeAnswer(oDatabase.Run("release delete_stock"));  // into the batch
  // The failure's words stay for the box, whatever the rollback meets.
  char words[DB_ERROR_TEXT_SIZE];
  oDatabase.CopyErrorText(words, sizeof words);
  oDatabase.Run("rollback to delete_stock");
  oDatabase.Run("release delete_stock");
  NoteFailure(words);
  return AnswerOf(rc);
}

void DeleteListedStock(HWND hwnd, long long rowid) {
  int row = FindStockRow(hListView, rowid);
  if (row < 0) return;
  // The box's loop goes on storing quotes, which re-sort the list: the stock is named now and found
  // again by its rowid after the answer.
  char symbol[MAX_SYMBOL_LENGTH + 1] = "";
  ListRowSymbol(hListView, row, symbol, sizeof symbol);
  if (pfnStoreMessageBox(hwnd, "Do you want to delete this symbol from your list?", "Question",
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  row = FindStockRow(hListView, rowid);
  if (row < 0) return;  // it left the list meanwhile
  ReadAnswer answer = DeleteStockRows(rowid);
  // The row stays while the file still holds the stock.
  if (answer != ReadAnswer::kValue) {
    TellDatabaseFailure(hwnd, symbol, "deleted", answer);
    return;
  }
  NoteStockEdit(symbol);
  SendMessageA(hListView, LVM_DELETEITEM, row, 0);
  ForgetShownRecord(rowid);
}

bool PurgeOldQuotes(HWND hwnd) {
  // The batch goes to the file first, and the delete then runs on its own: one that does not pass
  // leaves nothing pending for a later commit to carry out after the user was told it was not done.
  ReadAnswer answer = ReadAnswer::kValue;
  if (!oDatabase.CommitTransaction())
    answer = oDatabase.hDb ? AnswerOf(sqlite3_errcode(oDatabase.hDb)) : ReadAnswer::kFailed;
  if (answer == ReadAnswer::kValue)
    answer = ChangeAnswer(oDatabase.Run("delete from quote where create_date < date('now','-7 day')"));
  bool purged = answer == ReadAnswer::kValue;
  if (purged) answer = ChangeAnswer(oDatabase.Run("vacuum"));
  if (answer == ReadAnswer::kValue) return true;
  if (!hwnd) return false;  // the exit's purge: the log has why
  if (purged) {
    TellDatabaseFailure(hwnd, "Old quotes were purged, but the file", "compacted", answer);
  } else if (answer == ReadAnswer::kRefused) {
    TellDatabaseFailure(hwnd, "Old quotes", "purged", answer);
  } else {
    char text[DB_ERROR_TEXT_SIZE];
    oDatabase.CopyErrorText(text, sizeof text);
    pfnStoreMessageBox(hwnd, text, "Purge Error", MB_ICONEXCLAMATION);
  }
  return false;
}
