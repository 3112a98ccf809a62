// Storing a parsed quote: status, list row and today's quote row.
#pragma once
#include <windows.h>
#include "store/queue_record.h"

// QuoteStatus values (also the list row's image index).
#define QS_ABOVE_LIMIT 3
#define QS_BELOW_LIMIT 4
#define QS_UP 5
#define QS_DOWN 6
#define QS_NO_DATA 7

// Decimals of the displayed numbers ([Options] DecimalPlaces, 0..7, default 3).
extern short nDecimalPlaces;

// Shows the record in its list row and, with storeToDb, writes the stock's name and today's quote row.
// The record is changed in place: rowid, limits, holding and sort text from the stock row, the symbol
// upper-cased when it had to be looked up, and quote_status.
void StoreQuote(HWND hListView, QueueRecord* rec, bool storeToDb);

// The store's part of the exit: writes the refused quotes and commits, trying again for a bounded time
// while another program holds the file; when something is still refused, an interactive exit asks the
// user to retry or give it up, an automatic one gives it up at once, logged. When nothing was given up,
// purge purges old quotes. Within the same wait the -wal file is folded into the database file (logged
// when a reader keeps it from that), then the database is closed. False when anything was given up.
bool CloseStoreAtExit(bool automatic, bool purge);

// A change to the stock list written into the open batch: the exit names it when it cannot be saved.
void NoteStockEdit(const char* symbol);

// StoreQuote without the database write, for a stock (rowid set) that has no list row yet: its row is
// added at the end without a search. For filling an emptied list.
void AppendQuoteRow(HWND hListView, QueueRecord* rec);

// The stock columns a parsed quote takes from its stock row, up to the row's condition.
#define STOCK_OVERLAY_SELECT \
  "select rowid, warn_below, warn_above, shares_owned, cost_basis, sort_order from stock where "

// Looks the record's symbol (upper-cased here) up in the current portfolio and lays the stock row over
// the record.
ReadAnswer FindStockBySymbol(QueueRecord* rec);
// FindStockBySymbol for the reply parsers: true when the stock was found.
bool GetStockRowidFromDatabase(QueueRecord* rec);
// Lays the current portfolio's stock row rowid over the record; false when there is no such stock.
// While the file cannot be read, what the stock's list row shows of it stands in (true); without a
// list row the stock has left the list (false).
bool GetStockFromDatabase(QueueRecord* rec, long long rowid);

// The record the list shows for stock rowid: what the program keeps of a stock while the file refuses
// a read. False when no list row shows it. The window's thread only, as the next two.
bool ShownRecord(long long rowid, QueueRecord* rec);
// The record of list row row (of stock stockRowid when that is 1 or more) as LoadQueueRecordLV reads
// it, or while the file cannot be read, as the row shows it: for what shows or hands on the list. True
// when rec holds a record.
bool LoadListedRecord(HWND hListView, int row, QueueRecord* rec, int stockRowid);
// The list row of stock rowid went away (0: all rows did).
void ForgetShownRecord(long long rowid);
// Fills the list again, in symbol order, from the records its rows showed: for a reload that could
// not read the file (the columns may have changed meanwhile).
void ShowKeptRows(HWND hListView);

// Reads the [Stocks] entry named by the record's symbol into limits, market, holding and cost.
void LoadStockIniSettings(HWND hwnd, QueueRecord* rec);
// The same, with the [Stocks] key given apart from the symbol.
void LoadStockIniSettingsKey(HWND hwnd, QueueRecord* rec, const char* key);

// The status rules alone (used by StoreQuote); returns the new quote_status.
int ComputeQuoteStatus(const QueueRecord* rec);
