// The name of a GIS source as messages show it. Kept apart from the GIS reader: a run names its source
// before the reader is loaded, and when the reader cannot be loaded at all.
#pragma once

#include <string>

/// The source's name as messages show it: the value of a password in a connection string is hidden
/// (password=..., and the password of a postgresql:// URI).
std::string OgrDisplayName(const std::string& name);

/// Seconds a PostgreSQL connection may take unless its string or PGCONNECT_TIMEOUT says otherwise.
constexpr int kOgrConnectTimeout = 10;

/// The name to open for `name`: a PostgreSQL connection string ("PG:...", a key list or a postgresql://
/// URI) without a connect_timeout of its own, and without PGCONNECT_TIMEOUT in the environment, gets
/// one of kOgrConnectTimeout seconds, so that a server that accepts the connection and never answers
/// does not keep the run waiting for ever. `added` tells whether it did.
std::string OgrWithConnectTimeout(const std::string& name, bool& added);

/// True for a PostgreSQL connection string.
bool OgrIsPostgres(const std::string& name);
