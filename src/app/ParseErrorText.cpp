/*
 * Rewords a parser exception as one line that names the command being read. ParseErrorText first
 * finds the deepest command the parser reached, then lets the exception's type choose the wording:
 * a missing command, words left over, or else the parser's own text. The helpers walk the command
 * tree recursively, so nested commands are covered too.
 */
#include "app/ParseErrorText.h"

#include <vector>

namespace {

std::vector<const CLI::App*> Commands(const CLI::App& app) {
    std::vector<const CLI::App*> commands;
    // The filter that accepts everything makes CLI11 return the defined commands; without a filter
    // it returns just those that were parsed.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        commands.push_back(command);
    }
    return commands;
}

/// "a, b or c" (`last` " or ") or "a, b and c".
std::string Listed(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // The first test wins, so a single word stands alone without any separator.
        text += i == 0 ? "" : i + 1 == words.size() ? last : ", ";
        text += words[i];
    }
    return text;
}

std::string CommandNames(const CLI::App& app, const char* last) {
    std::vector<std::string> names;
    for (const CLI::App* command : Commands(app)) {
        names.push_back(command->get_name());
    }
    return Listed(names, last);
}

/// The command, and the command inside it, that was read last: the one a missing command
/// belongs under.
const CLI::App* DeepestParsed(const CLI::App& app) {
    for (const CLI::App* command : Commands(app)) {
        if (command->parsed()) {
            return DeepestParsed(*command);
        }
    }
    return &app;
}

/// "tables dump" for a command inside another; `root` itself is not named.
std::string Path(const CLI::App& command, const CLI::App& root) {
    std::string path = command.get_name();
    // Climbs from the command towards the root and puts each parent's name in front.
    for (const CLI::App* parent = command.get_parent(); parent != nullptr && parent != &root;
         parent = parent->get_parent()) {
        path = parent->get_name() + " " + path;
    }
    return path;
}

/// Every command under `app`, at any depth, that takes option `name`.
void CommandsTaking(const CLI::App& app, const CLI::App& root, const std::string& name,
                    std::vector<std::string>& paths) {
    for (const CLI::App* command : Commands(app)) {
        // The no-throw lookup gives null for an unknown option, which is the usual case in this
        // search.
        if (command->get_option_no_throw(name) != nullptr) {
            paths.push_back(Path(*command, root));
        }
        CommandsTaking(*command, root, name, paths);
    }
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::string MissingCommand(const CLI::App& app, const CLI::App& command) {
    // Leftover options are skipped: the first plain word is taken as the mistaken command name.
    for (const std::string& word : app.remaining(true)) {
        if (!word.empty() && word[0] != '-') {
            return "\"" + word + "\" is not one of its commands, which are " + CommandNames(command, " and ");
        }
    }
    return "it needs one of its commands: " + CommandNames(command, " or ");
}

/// The words the parser could not place, in the order they were given.
std::string Extras(const CLI::App& app) {
    const std::vector<std::string> extras = app.remaining(true);
    for (size_t i = 0; i < extras.size(); ++i) {
        const std::string& word = extras[i];
        // Only long options are looked up, and the first one that some command takes decides the
        // message.
        if (word.rfind("--", 0) != 0) {
            continue;
        }
        // "--out=x" is looked up as "--out"; without '=' the whole word is kept.
        const std::string name = word.substr(0, word.find('='));
        std::vector<std::string> owners;
        CommandsTaking(app, app, name, owners);
        if (!owners.empty()) {
            // For "--out x" the example repeats "x" as the value; "--out=x" already holds it, and
            // a next word that starts with '-' is taken for another option.
            const bool valueFollows = word.find('=') == std::string::npos && i + 1 < extras.size() &&
                                      extras[i + 1].rfind("-", 0) != 0;
            const std::string example =
                "armorfront " + owners.front() + " " + word + (valueFollows ? " " + extras[i + 1] : "");
            return name + " belongs to " + Listed(owners, " or ") + " and goes after it, as in: " + example;
        }
    }
    if (DeepestParsed(app) == &app && !extras.empty() && extras.front().rfind("-", 0) != 0) {
        return "\"" + extras.front() + "\" is not a command; the commands are " + CommandNames(app, " and ");
    }
    return "not expected: " + Joined(extras);
}

}  // namespace

std::string ParseErrorText(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* last = DeepestParsed(app);
    std::string text = error.what();
    // CLI11 throws RequiredError for missing options as well, so the command must also need a
    // subcommand and have got none.
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
        last->get_require_subcommand_min() > 0 && last->get_subcommands().empty()) {
        text = MissingCommand(app, *last);
    } else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        text = Extras(app);
    }
    return "armorfront" + (last == &app ? "" : " " + Path(*last, app)) + ": " + text;
}
