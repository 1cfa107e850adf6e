#pragma once
// The client library's own handle of an open Qt MySQL connection, for the
// statements the program runs through the library itself.
#include <QSqlDatabase>

#include <mysql.h>

// Null when the connection is closed or is not the client library's.
MYSQL *ManejadorMysql(const QSqlDatabase &cnn);
