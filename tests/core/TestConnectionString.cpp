// Connection strings shown in messages: read as libpq reads them, never with a secret in them.
#include <gtest/gtest.h>

#include "UPgConnection.h"

TEST(ConnectionString, NoSecretIsShownHoweverItIsWritten) {
    const struct {
        const char* conninfo;
        const char* shown;
    } cases[] = {
        {"host=/x dbname=x password=S3cret\\ Pw", "password=*** dbname=x host=/x"},
        {"host=a password='x y' dbname=q", "password=*** dbname=q host=a"},
        {"postgresql://ann:pa%40ss@db.lab:5432/qc?sslmode=require",
         "user=ann password=*** dbname=qc host=db.lab port=5432 sslmode=require"},
        {"postgresql://user:S3cr@t@host/qc?sslpassword=K3y",
         "user=user password=*** dbname=qc host=t@host sslpassword=***"},
        {"host=qc-db dbname='var holt' user=bench", "user=bench dbname='var holt' host=qc-db"},
        // Not a connection string libpq reads (it knows no PASSWORD): nothing of it is shown.
        {"host=/x PASSWORD=S3cretPw", "***"},
        {"host='unclosed password=S3cret", "***"},
    };
    for (const auto& c : cases) EXPECT_EQ(RedactConnection(c.conninfo), c.shown) << c.conninfo;
}
