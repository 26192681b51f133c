#pragma once
// What an engine does on its own side, for the code that must write something differently for it.
// Code asks for the capability it relies on, never for the engine's name.

namespace db {

struct Capabilities {
    // Roles and their passwords belong to the server: it stores the hash and checks it when a
    // connection takes the role. Otherwise the program keeps the hash in the database and checks it.
    bool serverRoles = false;
    // Routines and triggers are written in the server's own procedural language and run there.
    // Otherwise they are functions this program registers on each connection, and a trigger is SQL
    // that calls them or raises an error itself.
    bool serverFunctions = false;
};

}  // namespace db
