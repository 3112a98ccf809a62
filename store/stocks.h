// The current portfolio, its stock rows, the list's loading, and the purge of old quotes.
#pragma once
#include <windows.h>

// Rowid of the current portfolio; set by InitLoadStocks.
extern long long nPortfolioRowid;

// Shows the store's boxes (delete, purge, a refused stock change, the exit); MessageBoxA unless replaced.
extern int(WINAPI* pfnStoreMessageBox)(HWND, LPCSTR, LPCSTR, UINT);

// Longest symbol a stock row may have (the record's field less its terminator).
#define MAX_SYMBOL_LENGTH 29

// Opens the database (creating or upgrading it), selects the portfolio named by [Options] TitleBar,
// moves an old [Stocks] list into it once, and fills the list view. While the file cannot be read, the
// list keeps its stocks (shown again for the current columns), nPortfolioRowid stays, bStockListStale
// is set for the load to be tried again, and the result is false.
bool InitLoadStocks(HWND hListView);
extern BOOL bStockListStale;

// SaveStockRecord's result when another program holds the file: nothing was written, and the same
// change may be tried again.
#define STOCK_REFUSED (-1)

// Inserts (rowid 0) or updates a stock; returns its rowid, 0 when nothing was written, STOCK_REFUSED.
long long SaveStockRecord(long long rowid, const char* symbol, double warnBelow, double warnAbove,
                          double sharesOwned, double costBasis, double optionPrice, const char* sortText);

// The list row at the mouse cursor's height, or -1.
int ListRowUnderCursor(HWND list);
// The symbol list row row shows: its stock's symbol as the program knows it.
void ListRowSymbol(HWND list, int row, char* out, int size);

// Asks, then deletes the stock under the mouse cursor with its quotes, and its list row. The row stays
// while the file still holds the stock; a refused delete is told.
void DeleteStockUnderCursor(HWND hwnd);

// Tells the user (box "Error" owned by owner) and the log that what was to be done ("saved", "deleted",
// "read") to what symbols names (stocks, "Old quotes") could not be done with the database file: because
// another program holds it (held; a later try may pass), or for another reason.
void TellDatabaseFailure(HWND owner, const char* symbols, const char* done, bool held);

// Deletes quotes older than seven days, commits and compacts the file; true when all of it was done.
// A failure is told in a box owned by hwnd (the exit gives none and has it logged).
bool PurgeOldQuotes(HWND hwnd);
