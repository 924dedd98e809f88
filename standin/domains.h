#pragma once
// Each domain registers its routes from its own file. To add a domain, declare
// its function here and add it to the list in main.cpp.

namespace standin {

class Standin;

void registerAuthRoutes(Standin &s);
void registerProfileRoutes(Standin &s);
void registerAcademicRoutes(Standin &s);
void registerRollRoutes(Standin &s);
void registerAdminRoutes(Standin &s);
void registerSyllabusRoutes(Standin &s);

} // namespace standin
