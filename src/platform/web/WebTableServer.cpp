// serve-tables in the browser build: a page cannot listen on a port, so the command says where
// it runs instead.

#include "platform/http/TableServer.h"

#include <iostream>

namespace engine {

int RunTableServer(const std::filesystem::path&, const std::string&, int) {
    std::cerr << "serve-tables: the browser build cannot listen on a port; run the desktop armorfront\n";
    return 1;
}

}  // namespace engine
