/*
 * Exercises the database wrapper directly on a file in the test's folder, without a server. One
 * test stores awkward text through bound parameters and reads it back after reopening the file.
 * The other checks that a failed transaction is undone and that errors arrive as exceptions.
 */
#include "backend/Database.h"

#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"

namespace {

using backend::Database;
using backend::DbText;

class DatabaseTest : public engine::testing::EngineTest {
protected:
    std::string path = folders.root().string() + "/data/backend.sqlite3";
};

TEST_F(DatabaseTest, HostileTextIsStoredAsTextAndKeptAcrossOpens) {
    const std::string hostile = "x'); DROP TABLE things; --";
    {
        // The inner block closes this connection before the file is opened again, so the later
        // reads come from disk.
        Database db(path);
        db.Execute("CREATE TABLE things (id INTEGER PRIMARY KEY, body TEXT, n INTEGER)");
        EXPECT_EQ(db.Run("INSERT INTO things (body, n) VALUES (?, ?)", {hostile, std::int64_t{7}}), 1);
        // The results 1 and 2 are the ids of the new rows; id 2 is used below to find the null.
        EXPECT_EQ(db.Run("INSERT INTO things (body, n) VALUES (?, ?)", {std::string("b"), nullptr}), 2);
    }
    Database db(path);
    auto rows = db.Query("SELECT body, n FROM things WHERE body = ?", {hostile});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(DbText(rows[0][0]), hostile);
    EXPECT_EQ(backend::DbInt(rows[0][1]), 7);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(db.Query("SELECT n FROM things WHERE id = 2")[0][0]));
}

TEST_F(DatabaseTest, AFailedTransactionLeavesNothingAndErrorsAreThrown) {
    Database db(path);
    db.Execute("CREATE TABLE things (body TEXT NOT NULL)");
    EXPECT_THROW(db.Transaction([&] {
        db.Run("INSERT INTO things (body) VALUES (?)", {std::string("a")});
        // The first insert succeeds and this one breaks NOT NULL, so the empty table below proves
        // the first was rolled back.
        db.Run("INSERT INTO things (body) VALUES (?)", {nullptr});
    }),
                 backend::DatabaseError);
    EXPECT_TRUE(db.Query("SELECT body FROM things").empty());
    EXPECT_THROW(db.Query("SELECT nothing FROM nowhere"), backend::DatabaseError);
    const std::string notAFolder = folders.root().string() + "/plain-file";
    engine::io::File::WriteAtomic(notAFolder, std::string_view("x"));
    // The parent of this path is a plain file, so no database can be created there.
    EXPECT_THROW(Database(notAFolder + "/backend.sqlite3"), backend::DatabaseError);
}

}  // namespace
