// Prints the register's triggers and view for the database server, as the program makes them.
#include "register/serversql.h"

#include <cstdio>

int main() {
    const QByteArray script = vaha::registr::serverScript().toUtf8();
    return std::fwrite(script.constData(), 1, std::size_t(script.size()), stdout) ==
                   std::size_t(script.size())
               ? 0
               : 1;
}
