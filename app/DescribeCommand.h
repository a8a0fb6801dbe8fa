#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace patrol {

class ComponentRegistry;

// `patrol describe [TYPE] [--markdown]`: every component type the scene files may name, from the
// registry: what it is for, its fields (type, default, array lengths, required references), its
// operations, the scenes it loads and the tags it answers to. An unknown TYPE exits with 2.
void addDescribeCommand(CLI::App& app, int& exitCode);

// One type, or every type when `typeName` is empty, as plain text or as the Markdown of
// docs/components.md. False, with nothing written, if there is no such type.
bool describeComponents(const ComponentRegistry& registry, const std::string& typeName, bool markdown,
                        std::ostream& out);

} // namespace patrol
