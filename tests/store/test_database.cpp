// The database wrapper and the schema on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "store/database.h"
#include "store/queue_record.h"
#include "store/schema.h"

#include "tests/store/test_support.h"

// Opens the shared oDatabase at whatever szDatabasePath currently holds; the tests close it again
// before they finish.
static bool Open() { return oDatabase.OpenDatabase(); }

TEST(Database, ScalarQueriesAndTransactionMarks) {
  FreshStore("scalar", "");
  // closed: nothing runs, nothing is reported
  EXPECT_FALSE(oDatabase.SQLCall("select 1"));
  // With no connection open, GetInt and GetDouble answer -1 rather than a value, so -1 cannot be
  // told apart from a stored -1 here.
  EXPECT_EQ(oDatabase.GetInt("select 1"), -1);
  EXPECT_EQ(oDatabase.GetDouble("select 1.5"), -1.0);
  EXPECT_FALSE(oDatabase.TableExists("stock"));
  EXPECT_FALSE(oDatabase.ColumnExists("stock", "symbol"));
  // Close on a connection that is already closed still reports true.
  EXPECT_TRUE(oDatabase.Close());

  ASSERT_TRUE(Open());
  ASSERT_TRUE(oDatabase.SQLCall("create table t (k integer not null unique, v float)"));
  oDatabase.SQLCall("insert into t values (1, 2.5)");
  oDatabase.SQLCall("insert into t values (2, 4.0)");
  // GetInt keeps the last row the query returns, so ordering by k yields 2, not 1.
  EXPECT_EQ(oDatabase.GetInt("select k from t order by k"), 2);  // the last row
  // An aggregate over no rows still returns one row holding NULL, which GetDouble reads as 0.0;
  // the plain select below returns no row at all and gets -1.0.
  EXPECT_EQ(oDatabase.GetDouble("select sum(v) from t where k > 9"), 0.0);
  EXPECT_EQ(oDatabase.GetDouble("select v from t where k > 9"), -1.0);
  long long big = 0;
  // ReadValue separates "no row" from a value and reads all 64 bits: 5000000000 lies past the
  // 32-bit range GetInt could hold.
  EXPECT_EQ(oDatabase.ReadValue("select v from t where k > 9", &big), ReadAnswer::kNoRow);
  EXPECT_EQ(oDatabase.ReadValue("select 5000000000", &big), ReadAnswer::kValue);
  EXPECT_EQ(big, 5000000000LL);
  EXPECT_TRUE(oDatabase.TableExists("t"));
  EXPECT_TRUE(oDatabase.ColumnExists("t", "v"));
  EXPECT_FALSE(oDatabase.ColumnExists("t", "w"));

  // a failing step still gives true, but the log names the real cause
  EXPECT_TRUE(oDatabase.SQLCall("insert into t values (1, 0)"));
  std::string log = LogText();
  EXPECT_NE(log.find("SQLCall:sqlite3_step error: UNIQUE constraint failed: t.k"), std::string::npos) << log;
  EXPECT_FALSE(oDatabase.SQLCall("selec nothing"));
  EXPECT_NE(LogText().find("SQLCall:sqlite3_prepare error: near \"selec\""), std::string::npos);

  oDatabase.BeginTransaction();
  oDatabase.BeginTransaction();  // does not nest, so no error
  EXPECT_EQ(LogText().find("within a transaction"), std::string::npos);
  oDatabase.SQLCall("insert into t values (3, 1)");
  oDatabase.Close();
  // Close clears both the handle and the open-transaction mark, so a reopen starts with no batch.
  EXPECT_EQ(oDatabase.hDb, nullptr);
  EXPECT_EQ(oDatabase.bTransactionOpen, 0);
  ASSERT_TRUE(Open());
  // Rows 1, 2 and 3: the duplicate insert of k = 1 added none.
  EXPECT_EQ(oDatabase.GetInt("select count(*) from t"), 3);  // committed by Close

  // A statement that gave up on another program's hold: its window goes with its connection.
  sqlite3* other = NULL;
  // A second connection takes the write lock with begin immediate and keeps it, so Run's insert
  // below is refused instead of waiting.
  sqlite3_open(oDatabase.szDatabasePath, &other);
  sqlite3_exec(other, "begin immediate; insert into t values (9, 0)", NULL, NULL, NULL);
  EXPECT_TRUE(IsRefusal(oDatabase.Run("insert into t values (4, 0)")));
  sqlite3_exec(other, "rollback", NULL, NULL, NULL);
  oDatabase.Close();
  ASSERT_TRUE(Open());
  // The held-file mark belongs to the closed connection and starts false again on reopen.
  EXPECT_FALSE(oDatabase.bFileHeld);
  sqlite3_close(other);
  oDatabase.Close();
}

TEST(Database, FolderWithNonAsciiNameHoldsTheFile) {
  FreshStore("path", "");
  WCHAR wdir[MAX_PATH];
  // The test folder's ANSI name is widened, "dév" is appended, and the result is narrowed back;
  // lossy is set when the ANSI code page cannot spell the e-acute.
  MultiByteToWideChar(CP_ACP, 0, gTestDir.c_str(), -1, wdir, MAX_PATH);
  std::wstring folder = std::wstring(wdir) + L"\\d\u00e9v";
  char ansiFolder[MAX_PATH];
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, ansiFolder, sizeof ansiFolder, NULL, &lossy);
  if (lossy) GTEST_SKIP() << "the ANSI code page has no e-acute";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
  std::wstring file = folder + L"\\prog.db";
  DeleteFileW(file.c_str());
  // szDatabasePath takes the narrow ANSI form, and the file must be created inside the folder that
  // was made under its wide name.
  snprintf(oDatabase.szDatabasePath, sizeof oDatabase.szDatabasePath, "%s\\prog.db", ansiFolder);
  ASSERT_TRUE(Open()) << LogText();
  oDatabase.SQLCall("create table x (a)");
  oDatabase.Close();
  // the same file as the ANSI name names, not a mangled twin
  EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(Open());
  EXPECT_TRUE(oDatabase.TableExists("x"));
  oDatabase.Close();
}

// The type is pasted straight into the SQL text, so callers pass only literal schema types such as
// "table" or "index".
static int CountSchema(const char* type) {
  char sql[200];
  snprintf(sql, sizeof sql, "select count(*) from sqlite_master where type = '%s'", type);
  return oDatabase.GetInt(sql);
}

TEST(Schema, FreshFileAndRepeatedPass) {
  FreshStore("schema", "");
  for (int pass = 0; pass < 2; ++pass) {
    // On the second pass the connection is already open with a batch begun, and
    // CreateOrUpgradeSchema has to cope with that and still leave hDb closed.
    if (pass) Open() && oDatabase.BeginTransaction();  // a reload finds the working batch open
    CreateOrUpgradeSchema();
    EXPECT_EQ(oDatabase.hDb, nullptr);
    ASSERT_TRUE(Open());
    // The counts must be the same after both passes, so running the schema code again adds no
    // table or index twice.
    EXPECT_EQ(CountSchema("table"), 4);
    EXPECT_EQ(CountSchema("index"), 4);
    EXPECT_TRUE(oDatabase.ColumnExists("stock", "sort_order"));
    EXPECT_EQ(oDatabase.GetInt("select count(*) from setting"), 1);
    EXPECT_EQ(oDatabase.GetInt("select value_integer from setting where setting_name = 'database_level'"), 1);
    oDatabase.Close();
  }
  EXPECT_EQ(LogText().find("error"), std::string::npos) << LogText();
}

// How the library runs a query: the details of its plan, joined.
static std::string QueryPlan(const char* sql) {
  std::string plan;
  sqlite3_stmt* s = NULL;
  // Column 3 of each explain query plan row is its detail text. sqlite3_finalize accepts NULL, so
  // a failed prepare just yields an empty plan.
  if (sqlite3_prepare_v2(oDatabase.hDb, (std::string("explain query plan ") + sql).c_str(), -1, &s, NULL) ==
      SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) plan += (const char*)sqlite3_column_text(s, 3) + std::string(";");
  sqlite3_finalize(s);
  return plan;
}

TEST(Schema, OldFileGetsSortOrderOnce) {
  FreshStore("upgrade", "");
  ASSERT_TRUE(Open());
  // The older layout of stock, without sort_order, holding one row so the upgrade has to add the
  // column around existing data.
  oDatabase.SQLCall("create table stock (rowid integer primary key not null, portfolio_rowid integer not null, "
                    "symbol text not null, name text null, stock_type integer null, warn_below float null, "
                    "warn_above float null, shares_owned float null, cost_basis float null, option_price float null)");
  oDatabase.SQLCall("insert into stock (portfolio_rowid, symbol) values (1, 'IBM')");
  oDatabase.Close();
  for (int pass = 0; pass < 2; ++pass) {
    CreateOrUpgradeSchema();
    ASSERT_TRUE(Open());
    EXPECT_TRUE(oDatabase.ColumnExists("stock", "sort_order"));
    // The added column leaves the existing row's sort_order null.
    EXPECT_EQ(oDatabase.GetInt("select count(*) from stock where sort_order is null and symbol = 'IBM'"), 1);
    EXPECT_EQ(CountSchema("table"), 4);
    // converted to write-ahead logging, which the file keeps
    EXPECT_EQ(oDatabase.GetInt("select count(*) from pragma_journal_mode where journal_mode = 'wal'"), 1);
    // the lookups of every stored quote are indexed in an old file too
    EXPECT_NE(QueryPlan("select rowid from stock where upper(symbol) = 'IBM' and portfolio_rowid = 1")
                  .find("USING INDEX ix2_stock"),
              std::string::npos);
    EXPECT_NE(QueryPlan("update quote set price = 1 where stock_rowid = 1 and create_date = date('now', "
                        "'localtime')")
                  .find("USING INDEX ix1_quote"),
              std::string::npos);
    oDatabase.Close();
  }
  EXPECT_EQ(LogText().find("error"), std::string::npos) << LogText();
}

TEST(Database, ReaderThreadSurvivesCommitCloseReopen) {
  FreshStore("threads", "");
  CreateOrUpgradeSchema();
  ASSERT_TRUE(Open());
  oDatabase.SQLCall("insert into portfolio (name) values ('Stocks')");
  oDatabase.SQLCall("insert into stock (portfolio_rowid, symbol, name) values (1, 'IBM', 'Intl')");
  oDatabase.BeginTransaction();

  std::atomic<bool> stop(false);
  std::atomic<int> loaded(0), missed(0);
  // The reader loads stock 1 without a list over and over while the main thread commits, closes
  // and reopens the connection; a miss is counted rather than failed, and only at least one good
  // load is required.
  std::thread reader([&] {
    while (!stop) {
      QueueRecord rec;
      if (LoadQueueRecordLV(NULL, 0, &rec, 1) == ReadAnswer::kValue && !strcmp(rec.symbol, "IBM")) ++loaded;
      else ++missed;
    }
  });
  for (int i = 0; i < 1000; ++i) {
    char sql[100];
    snprintf(sql, sizeof sql, "update stock set shares_owned = %d where rowid = 1", i);
    oDatabase.SQLCall(sql);
    oDatabase.CommitTransaction();
    oDatabase.Close();
    oDatabase.OpenDatabase();
    // Each cycle ends with the batch open again, the same state the loop found at its start.
    oDatabase.BeginTransaction();
  }
  stop = true;
  reader.join();
  EXPECT_GT(loaded.load(), 0);
  // 999 is the value written by the last of the 1000 updates, committed before its close.
  EXPECT_EQ(oDatabase.GetInt("select shares_owned from stock where rowid = 1"), 999);
  oDatabase.Close();
}
