// The current portfolio, its stock rows, the list's loading, and the purge of old quotes.
#pragma once
#include <windows.h>

#include <vector>

#include "store/database.h"

// Rowid of the current portfolio; set by InitLoadStocks.
extern long long nPortfolioRowid;

// Shows the store's boxes (delete, purge, a refused stock change, the exit); MessageBoxA unless replaced.
extern int(WINAPI* pfnStoreMessageBox)(HWND, LPCSTR, LPCSTR, UINT);

// Longest symbol a stock row may have (the record's field less its terminator).
#define MAX_SYMBOL_LENGTH 29

// Opens the database (creating or upgrading it), selects the portfolio named by [Options] TitleBar,
// moves an old [Stocks] list into it once, and fills the list view. While another program holds the
// file, the list keeps its stocks (shown again for the current columns), nPortfolioRowid stays,
// bStockListStale is set for the load to be tried again, and the result is false. A file that cannot
// be read for another reason (damaged, not a database) is told in a box, once, and not tried again by
// itself; the list keeps its stocks as well.
bool InitLoadStocks(HWND hListView);
extern BOOL bStockListStale;

// Inserts (rowid 0) or updates a stock; returns its rowid, or 0 when nothing was written. outcome, when
// given, says what the file did: kValue written, kNoRow the stock to update is gone, kRefused another
// program holds the file (the same change may pass later), kFailed another failure (its words are in
// oDatabase.szErrorText).
long long SaveStockRecord(long long rowid, const char* symbol, double warnBelow, double warnAbove,
                          double sharesOwned, double costBasis, double optionPrice, const char* sortText,
                          ReadAnswer* outcome = nullptr);

// The stock of the list row at the mouse cursor's height, 0 for none.
long long StockUnderCursor(HWND list);
// The symbol list row row shows: its stock's symbol as the program knows it.
void ListRowSymbol(HWND list, int row, char* out, int size);
// The stock rowid of list row row, 0 for none.
long long ListRowStock(HWND list, int row);
// The stock rowids of the list's rows, in list order (rows without one are left out).
std::vector<long long> ListedStocks(HWND list);
// The list row that shows stock rowid now, -1 when it has left the list.
int FindStockRow(HWND list, long long rowid);

// Asks, then deletes the stock under the mouse cursor with its quotes, and its list row.
void DeleteStockUnderCursor(HWND hwnd);
// Asks, then deletes stock rowid (taken when the user pointed at it) with its quotes, both or neither,
// and its list row. A stock that left the list meanwhile is not asked for, nor deleted. The row stays
// while the file still holds the stock; a delete the file does not take is told, with why.
void DeleteListedStock(HWND hwnd, long long rowid);

// Tells the user (box "Error" owned by owner) and the log that what was to be done ("saved", "deleted",
// "read") to what symbols names (stocks, "Old quotes") could not be done with the database file, as
// answer says why: kRefused another program holds it (a later try may pass), kNoRow the stock is no
// longer there, kFailed the file's own failure in reason's words (NULL: oDatabase.szErrorText).
void TellDatabaseFailure(HWND owner, const char* symbols, const char* done, ReadAnswer answer,
                         const char* reason = NULL);

// Commits what is pending, deletes quotes older than seven days and compacts the file; true when all
// of it was done. A failure is told in a box owned by hwnd (the exit gives none and has it logged); a
// purge told as not done deleted nothing.
bool PurgeOldQuotes(HWND hwnd);
