/*
 * Keeps the list view's column layout, loads it from and saves it to the settings file, rebuilds
 * the list's columns, sorts its rows and colours its cells. ColShown maps a list position to a
 * field id, while ColWidth is indexed by field id, so every width read or write goes through
 * ColShown first. SaveColumnSettings pulls the live widths into ColWidth before writing them.
 * SortStockList reads every row's record once into a vector ordered by rowid and points
 * pSortRecords at it only while LVM_SORTITEMS calls CompareListItems; outside a sort, each
 * comparison loads its two records itself.
 */
#include "app/columns.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "app/handles.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "store/database.h"
#include "store/queue_record.h"
#include "store/stocks.h"
#include "store/store_quote.h"

// Indexed by field id; a NULL entry reads as "" through GetColumnTitle.
const char* ColumnTitles[MAX_LIST_COLUMNS] = {
    "Ticker",   "Price",   "Change",   "Date",     "Time",     "Volume",    "52 Low", "52 High",
    "P/E Ratio", "ExDiv Date", "Dividend", "Shares", "Value", "Day Low", "Day High", "Full Name",
    "Yield",    "Open",    "Prev Close", "Chg(%)", "Cost",     "Gain",      "Sort",   NULL,
    NULL,       NULL,      NULL,       NULL,       NULL,       NULL,        NULL,     NULL,
};
// List position to field id; -1 marks an unused slot.
short ColShown[MAX_LIST_COLUMNS];
// Indexed by field id, not by list position.
short ColWidth[MAX_LIST_COLUMNS];
// A list position: CreateListColumns draws the arrow there, and the comparer maps it through
// ColShown.
int nSortColumn = 0;
// Greater than 0 means descending order with the down arrow; anything else means ascending with
// the up arrow.
int nSortDirection = 0;
BOOL bNegativeInRed = 1;
BOOL bAlternateColor = 1;
COLORREF crAltColor = 0xF8F8F8;
HBITMAP hSortDownBitmap = NULL;
HBITMAP hSortUpBitmap = NULL;

// Calls fn(pieceIndex, piece) for each comma-separated piece, at most MAX_LIST_COLUMNS of them.
template <typename F>
static void ForEachPiece(const char* text, F fn) {
  // An empty text still yields one empty piece, number 0; for example, "0,15,1" gives (0,"0"),
  // (1,"15") and (2,"1").
  int n = 0;
  const char* p = text;
  while (n < MAX_LIST_COLUMNS) {
    const char* comma = strchr(p, ',');
    size_t len = comma ? (size_t)(comma - p) : strlen(p);
    char piece[32];
    // A piece longer than 31 characters is cut to its first 31.
    if (len >= sizeof piece) len = sizeof piece - 1;
    memcpy(piece, p, len);
    piece[len] = 0;
    fn(n, piece);
    ++n;
    if (!comma) break;
    p = comma + 1;
  }
}

// An empty string counts as blank.
static bool IsBlankText(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t') return false;
  return true;
}

static HWND ListOf(HWND hwnd) {
  // The global list wins over a lookup in hwnd.
  if (hListView) return hListView;
  return hwnd ? GetDlgItem(hwnd, IDC_LISTVIEW) : NULL;
}

void LoadColumnSettings(HWND hwnd) {
  for (int i = 0; i < MAX_LIST_COLUMNS; ++i) ColWidth[i] = 50;
  ColWidth[FLD_TICKER] = 96;
  ColWidth[FLD_PRICE] = 72;
  ColWidth[FLD_CHANGE] = 62;
  ColWidth[FLD_DATE] = 54;
  ColWidth[FLD_TIME] = 57;
  ColWidth[FLD_NAME] = 164;
  for (int i = 0; i < MAX_LIST_COLUMNS; ++i) ColShown[i] = -1;

  // Shown ids are packed from slot 0 on, so a slot number is always the list position. Only ids
  // with a datum and a title are taken; Ticker always stands first, whatever piece 0 says.
  char text[300];
  IniGetString(hwnd, "Options", "ColShown", text, sizeof text, "0,15,1,2,3,4");
  ColShown[0] = FLD_TICKER;
  int next = 1;
  ForEachPiece(text, [&next](int n, const char* piece) {
    // Piece 0 is skipped because slot 0 is already Ticker.
    if (n == 0) return;
    const char* d = piece;
    while (*d == ' ' || *d == '\t') ++d;
    if (*d == '+') ++d;
    // This check sees through blanks and one '+'; atoi below skips them itself on the whole piece,
    // so " +5" reads as 5.
    if (*d < '0' || *d > '9') return;  // negative or not a number
    unsigned short id = (unsigned short)atoi(piece);
    // next only advances on a taken id, so a rejected piece leaves no gap in the packed slots.
    if (id < FIELD_ID_COUNT && next < MAX_LIST_COLUMNS) ColShown[next++] = (short)id;
  });

  // An empty piece (or an empty text) keeps the default width.
  IniGetString(hwnd, "Options", "ColWidth", text, sizeof text, "");
  if (text[0]) {
    ForEachPiece(text, [](int n, const char* piece) {
      if (IsBlankText(piece)) return;
      // The piece number is the field id, matching how JoinShorts wrote ColWidth; for example, "5"
      // becomes 10 and "400" becomes 300.
      int w = (short)atoi(piece);
      if (w < 10) w = 10;
      if (w > 300) w = 300;
      ColWidth[n] = (short)w;
    });
  }
  // The arrow (not 0: down) and the order (1 or more: descending) must agree.
  nSortDirection = nSortDirection > 0 ? 1 : 0;
}

// "a,b,c..." of the 32 values; room for 32 x "-32768" and the commas.
static void JoinShorts(const short* values, char* out, size_t size) {
  size_t used = 0;
  out[0] = 0;
  for (int i = 0; i < MAX_LIST_COLUMNS && used < size; ++i) {
    // snprintf returns the length it wanted, so on truncation used passes size and the loop stops.
    int n = snprintf(out + used, size - used, i ? ",%d" : "%d", values[i]);
    if (n < 0) break;
    used += (size_t)n;
  }
}

void SaveColumnSettings(HWND hwnd) {
  // Each value takes at most 7 bytes with its comma, so 32 of them need 224 bytes, within the 232
  // here.
  char text[MAX_LIST_COLUMNS * 7 + 8];
  char number[16];
  JoinShorts(ColShown, text, sizeof text);
  IniPutString(hwnd, "Options", "ColShown", text);
  // Taken from the live list first, so widths the user dragged are the ones saved.
  SyncColumnWidths();
  JoinShorts(ColWidth, text, sizeof text);
  IniPutString(hwnd, "Options", "ColWidth", text);
  snprintf(number, sizeof number, "%d", nSortColumn);
  IniPutString(hwnd, "Options", "SortColumn", number);
  snprintf(number, sizeof number, "%d", nSortDirection);
  IniPutString(hwnd, "Options", "SortDirection", number);
}

void SyncColumnWidths() {
  HWND list = ListOf(hMainWnd);
  if (!list) return;
  for (int pos = 0; pos < MAX_LIST_COLUMNS; ++pos) {
    short id = ColShown[pos];
    // Unused slots hold -1 and are skipped; the width of position pos lands in its id's slot.
    if (id < 0 || id >= MAX_LIST_COLUMNS) continue;
    ColWidth[id] = (short)SendMessageA(list, LVM_GETCOLUMNWIDTH, pos, 0);
  }
}

void CreateListColumns(HWND hwnd) {
  HWND list = ListOf(hwnd);
  if (!list) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // LVM_DELETECOLUMN returns nonzero while a column was removed, so this empties the header.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  // Loaded once and kept for the rest of the run; later rebuilds reuse them.
  if (!hSortDownBitmap) hSortDownBitmap = LoadBitmapA(hInst, MAKEINTRESOURCEA(IDB_SORTDOWN));
  if (!hSortUpBitmap) hSortUpBitmap = LoadBitmapA(hInst, MAKEINTRESOURCEA(IDB_SORTUP));

  int insertAt = 0;
  for (int slot = 0; slot < MAX_LIST_COLUMNS; ++slot) {
    short id = ColShown[slot];
    // Because shown ids are packed, insertAt equals slot until the first -1.
    if (id < 0) continue;
    LVCOLUMNA col;
    memset(&col, 0, sizeof col);
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // Text fields are left-aligned, numbers right-aligned.
    col.fmt = (id == FLD_TICKER || id == FLD_NAME || id == FLD_SORT) ? LVCFMT_LEFT : LVCFMT_RIGHT;
    col.cx = GetColumnWidthById(id);
    col.pszText = (char*)GetColumnTitle(id);
    col.iSubItem = 0;
    // Stops at the first failed insert, so positions stay contiguous with ColShown's slots.
    if (SendMessageA(list, LVM_INSERTCOLUMNA, insertAt, (LPARAM)&col) < 0) break;
    if (insertAt == nSortColumn) SetSortArrow(list, insertAt, TRUE);
    ++insertAt;
  }
}

void SetSortArrow(HWND list, int position, BOOL shown) {
  HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
  HDITEMA item;
  memset(&item, 0, sizeof item);
  item.mask = HDI_FORMAT | HDI_BITMAP;
  // A position past the last column is left alone rather than written back half-filled.
  if (!SendMessageA(header, HDM_GETITEMA, (WPARAM)position, (LPARAM)&item)) return;
  if (shown) {
    item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    item.hbm = nSortDirection > 0 ? hSortDownBitmap : hSortUpBitmap;
  } else {
    item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
    item.hbm = NULL;
  }
  SendMessageA(header, HDM_SETITEMA, (WPARAM)position, (LPARAM)&item);
}

short GetShownColumn(short position) {
  // The unsigned cast sends a negative position, for example -1 to 65535, out of range.
  if ((unsigned short)position >= MAX_LIST_COLUMNS) return -1;
  return ColShown[position];
}

short GetColumnWidthById(short id) {
  if ((unsigned short)id >= MAX_LIST_COLUMNS) return -1;
  return ColWidth[id];
}

const char* GetColumnTitle(int id) {
  if (id < 0 || id >= MAX_LIST_COLUMNS || !ColumnTitles[id]) return "";
  return ColumnTitles[id];
}

int CompareInt(int a, int b) {
  // Returns only -1, 0 or 1, without subtracting the values.
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

// NaN equals NaN and stands below every number, so the order stays consistent.
int CompareDouble(double a, double b) {
  // For example, comparing NaN with 1.0 gives -1, and NaN with NaN gives 0.
  bool na = isnan(a), nb = isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

bool RowValue(const QueueRecord& r, double* out) {
  // Only a holding with a known price has a value; for example, 10 shares at 2.5 give 25.
  if (!(r.shares_owned > 0 && r.price != NoValue)) return false;
  *out = r.shares_owned * r.price;
  return true;
}

// A missing change is -16384, not a change: without its test it would show as "-99.94%".
bool RowChangePercent(const QueueRecord& r, double* out) {
  // A zero or missing change, or a zero previous price, has no percentage; for example, price 105
  // and change 5 give 100*5/(105-5) = 5.
  if (!(r.price > 0 && r.change != NoValue && r.change != 0 && r.price - r.change != 0)) return false;
  *out = 100 * r.change / (r.price - r.change);
  return true;
}

bool RowGain(const QueueRecord& r, double* out) {
  // For example, 10 shares at 12 with a cost basis of 100 give a gain of 20.
  if (!(r.cost_basis > 0 && r.price > 0 && r.shares_owned > 0)) return false;
  *out = r.shares_owned * r.price - r.cost_basis;
  return true;
}

static double SortKey(bool (*derive)(const QueueRecord&, double*), const QueueRecord& r) {
  double v;
  // A row without the derived value sorts as 0, between losses and gains.
  return derive(r, &v) ? v : 0;
}

// Index symbols ("^DJI") sort ahead of letters.
static void TickerKey(const char* symbol, char* out, size_t size) {
  // '@' sorts before every letter, which gives index symbols their place ahead of the rest.
  snprintf(out, size, symbol[0] == '^' ? "@%s" : "%s", symbol);
}

static int CompareFields(int field, const QueueRecord& a, const QueueRecord& b) {
  switch (field) {
    case FLD_TICKER: {
      // Two extra bytes hold the added '@' and the terminator.
      char ka[sizeof a.symbol + 2], kb[sizeof b.symbol + 2];
      TickerKey(a.symbol, ka, sizeof ka);
      TickerKey(b.symbol, kb, sizeof kb);
      return _stricmp(ka, kb);
    }
    case FLD_PRICE: return CompareDouble(a.price, b.price);
    case FLD_CHANGE: return CompareDouble(a.change, b.change);
    // Dates and times are compared as text, so their stored format decides the order.
    case FLD_DATE: return strcmp(a.quote_date, b.quote_date);
    case FLD_TIME: return strcmp(a.quote_time, b.quote_time);
    case FLD_VOLUME: return CompareInt(a.volume, b.volume);
    case FLD_LOW52: return CompareDouble(a.low52, b.low52);
    case FLD_HIGH52: return CompareDouble(a.high52, b.high52);
    case FLD_PERATIO: return CompareDouble(a.peratio, b.peratio);
    case FLD_EXDIV: return strcmp(a.exdiv_date, b.exdiv_date);
    case FLD_DIVIDEND: return CompareDouble(a.dividend, b.dividend);
    case FLD_SHARES: return CompareDouble(a.shares_owned, b.shares_owned);
    case FLD_VALUE: return CompareDouble(SortKey(RowValue, a), SortKey(RowValue, b));
    case FLD_DAY_LOW: return CompareDouble(a.low, b.low);
    case FLD_DAY_HIGH: return CompareDouble(a.high, b.high);
    case FLD_NAME: return _stricmp(a.name, b.name);
    case FLD_YIELD: return CompareDouble(a.yield, b.yield);
    case FLD_OPEN: return CompareDouble(a.open, b.open);
    case FLD_PREV_CLOSE: return CompareDouble(a.prev_close, b.prev_close);
    case FLD_CHANGE_PCT: return CompareDouble(SortKey(RowChangePercent, a), SortKey(RowChangePercent, b));
    case FLD_COST: return CompareDouble(a.cost_basis, b.cost_basis);
    case FLD_GAIN: return CompareDouble(SortKey(RowGain, a), SortKey(RowGain, b));
    case FLD_SORT: return _stricmp(a.sort_order, b.sort_order);
  }
  // A field with no case here compares equal.
  return 0;
}

int CompareQueueRecords(const QueueRecord& a, const QueueRecord& b, LPARAM column) {
  // column is a list position; one outside the table, or an unused slot, falls back to rowid order
  // with the higher rowid first.
  int field = (unsigned short)column < MAX_LIST_COLUMNS ? ColShown[(unsigned short)column] : -1;
  int answer;
  if (field < 0 || field >= FIELD_ID_COUNT)
    answer = a.rowid > b.rowid ? -1 : (a.rowid < b.rowid ? 1 : 0);
  else
    answer = CompareFields(field, a, b);
  // strcmp-style results are only signed; keep them as they are.
  return nSortDirection > 0 ? -answer : answer;
}

// The records of the sort under way, by row id. Records cannot change while it runs: the list is
// sorted on the main thread, where every record is written.
static const std::vector<QueueRecord>* pSortRecords = NULL;

static bool ByRowid(const QueueRecord& a, const QueueRecord& b) { return a.rowid < b.rowid; }

// Binary search, so pSortRecords must be sorted by rowid; NULL when the id has no record.
static const QueueRecord* SortRecord(LPARAM id) {
  QueueRecord key;
  key.rowid = (long long)id;
  auto it = std::lower_bound(pSortRecords->begin(), pSortRecords->end(), key, ByRowid);
  return it != pSortRecords->end() && it->rowid == (long long)id ? &*it : NULL;
}

// The two values are the rows' item data, which are stock rowids; a row without a record compares
// equal.
int CALLBACK CompareListItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  if (pSortRecords) {
    const QueueRecord* a = SortRecord(lParam1);
    const QueueRecord* b = SortRecord(lParam2);
    if (!a || !b) return 0;
    return CompareQueueRecords(*a, *b, lParamSort);
  }
  QueueRecord a, b;
  // Without a prepared vector, each comparison loads both records from the list's source.
  if (!LoadListedRecord(hListView, 0, &a, (int)lParam1)) return 0;
  if (!LoadListedRecord(hListView, 0, &b, (int)lParam2)) return 0;
  return CompareQueueRecords(a, b, lParamSort);
}

// Every record of the list's rows, by row id: the portfolio's stocks by one query, and any row of
// another stock by its own load. While the file cannot be read, each row sorts by what it shows, with
// no read for each row. A row whose record cannot be loaded has none.
static std::vector<QueueRecord> ReadSortRecords(HWND list) {
  // One lParam per row, in the list's present order.
  std::vector<LPARAM> ids((size_t)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (size_t i = 0; i < ids.size(); ++i) {
    LVITEMA item;
    memset(&item, 0, sizeof item);
    item.mask = LVIF_PARAM;
    item.iItem = (int)i;
    SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item);
    ids[i] = item.lParam;
  }
  std::vector<QueueRecord> records;
  ReadAnswer answer = ReadAnswer::kFailed;
  {
    static const char sql[] = QUEUE_RECORD_SELECT " and portfolio.rowid = ?)" QUEUE_RECORD_TODAY;
    CKeptStatement kept(sql);
    if (kept.stmt) {
      sqlite3_bind_int64(kept.stmt, 1, nPortfolioRowid);
      records = LoadQueueRecords(kept.stmt, &answer);
    } else if (oDatabase.hDb) {
      // A statement that could not be prepared still yields an answer, taken from the library's
      // error code.
      answer = AnswerOf(sqlite3_errcode(oDatabase.hDb));
      WriteLog("SortStockList:sqlite3_prepare error: %s\n%s", oDatabase.KeepLibraryError(), sql);
    }
  }
  bool unread = Unread(answer);
  // A failed or partial read is dropped entirely, so no row mixes stale and fresh data.
  if (unread) records.clear();
  // The reader gives one record per stock, so a sort by rowid makes them searchable.
  std::sort(records.begin(), records.end(), ByRowid);

  // found marks the end of the sorted query part; records appended below are searched only after
  // the final re-sort.
  size_t found = records.size();
  for (LPARAM id : ids) {
    QueueRecord key;
    key.rowid = (long long)id;
    if (std::binary_search(records.begin(), records.begin() + found, key, ByRowid)) continue;
    QueueRecord rec;
    // While the file is unread, a row's record comes from what it shows, so no read is made for
    // each row.
    bool got = unread ? ShownRecord((long long)id, &rec) : LoadListedRecord(list, 0, &rec, (int)id);
    // A record that loaded under another rowid is not kept, so a lookup by id never finds the
    // wrong stock.
    if (got && rec.rowid == (long long)id) records.push_back(rec);
  }
  // Re-sorted only when rows were appended, to restore the rowid order that SortRecord searches.
  if (records.size() > found) std::stable_sort(records.begin(), records.end(), ByRowid);
  return records;
}

void SortStockList(HWND hListView, int column) {
  std::vector<QueueRecord> records = ReadSortRecords(hListView);
  // LVM_SORTITEMS returns only after its comparisons, so the pointer to this local is cleared
  // before the vector dies.
  pSortRecords = &records;
  SendMessageA(hListView, LVM_SORTITEMS, (WPARAM)column, (LPARAM)CompareListItems);
  pSortRecords = NULL;
}

void BeginListUpdate(HWND hListView) { SendMessageA(hListView, WM_SETREDRAW, FALSE, 0); }

void EndListUpdate(HWND hListView) {
  SendMessageA(hListView, WM_SETREDRAW, TRUE, 0);
  // Redraw was off during the update, so the whole list is invalidated to be painted once.
  InvalidateRect(hListView, NULL, TRUE);
}

LRESULT OnListCustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
      // Asks for a notification for each cell, where the colours are chosen.
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      LRESULT answer = CDRF_DODEFAULT;
      if (bNegativeInRed) {
        char text[501];
        LVITEMA item;
        memset(&item, 0, sizeof item);
        item.iSubItem = draw->iSubItem;
        item.pszText = text;
        item.cchTextMax = 500;
        text[0] = 0;
        // The cell's text, up to 500 characters, is terminated at text[500] whatever the list
        // wrote.
        SendMessageA(draw->nmcd.hdr.hwndFrom, LVM_GETITEMTEXTA, draw->nmcd.dwItemSpec, (LPARAM)&item);
        text[500] = 0;
        // A leading '(' or '-' counts as negative and turns red; every other cell is black on
        // white.
        draw->clrText = (text[0] == '(' || text[0] == '-') ? RGB(255, 0, 0) : RGB(0, 0, 0);
        draw->clrTextBk = RGB(255, 255, 255);
        answer = CDRF_NEWFONT;
      }
      // Odd rows take the alternate background over the white; either colour needs CDRF_NEWFONT to
      // be applied.
      if (bAlternateColor && (draw->nmcd.dwItemSpec & 1)) {
        draw->clrTextBk = crAltColor;
        answer = CDRF_NEWFONT;
      }
      return answer;
    }
  }
  return CDRF_DODEFAULT;
}
