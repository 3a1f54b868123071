#pragma once

// The rules of the operator and user-group windows, apart from the windows:
// what the lists show, what the forms read, and what their OK and delete do
// to the access-control kit and to the operator's sales-person record.

#include "data/Context.h"
#include "platform/access/Access.h"

#include <QString>

#include <optional>
#include <vector>

namespace signon {

// "Supervisor", "Operator" or "No Access".
QString levelText(int level);

struct OperatorRow {
    QString name; // 30 characters: first name, a blank, last name
    QString login;
    QString level;
    QString userGroup; // the group's name, or blank
    int workGroup = 0;
    int number = 0; // the kit's entry number: what tells rows apart
};

struct GroupRow {
    QString name; // 30 characters: the group's name followed by " Group"
    QString level;
    QString login; // not shown: what the group form finds it by
    int number = 0;
};

// Rows of both lists, by first name, and the count of every entry of the kit.
struct Listing {
    std::vector<OperatorRow> operators;
    std::vector<GroupRow> groups;
    int total = 0;
};
Listing listEntries(files::Connection& conn, accesskit::Handle h);

// The first operator of a kit becomes its supervisor, whatever its form shows.
bool kitHasNoOperator(files::Connection& conn);

struct OperatorFields {
    QString lastName;  // 20 characters
    QString firstName; // 20 characters
    QString login;     // 12 characters
    QString password;  // 12 characters; a new operator's first password
    int workGroup = 0;
    int group = 0; // 0: none
    int level = accesskit::Operator;
    bool allAccess = true;
};

struct GroupFields {
    QString name; // 20 characters
    int level = accesskit::Operator;
    bool allAccess = true;
};

// The groups the operator form offers: "None" (0) first.
std::vector<std::pair<QString, int>> groupChoices(files::Connection& conn, accesskit::Handle h);

// The fields of the kit's entry with that login; none when it is unknown.
std::optional<OperatorFields> readOperator(files::Connection& conn, accesskit::Handle h, const QString& login);
std::optional<GroupFields> readGroup(files::Connection& conn, accesskit::Handle h, const QString& login);

// What a form's action came to: blank when done, else the message to show.
struct Outcome {
    QString message;
    bool done() const { return message.isEmpty(); }
};

// Adds the operator and its sales person (reused when one of the same names
// exists) in one transaction: when the kit refuses, neither is written.
Outcome insertOperator(data::Context& ctx, accesskit::Handle h, const OperatorFields& f);
// Changes the kit's entry only; the sales person stays as it is.
Outcome changeOperator(data::Context& ctx, accesskit::Handle h, const QString& login, const OperatorFields& f);
Outcome insertGroup(data::Context& ctx, accesskit::Handle h, const GroupFields& f);
Outcome changeGroup(data::Context& ctx, accesskit::Handle h, const QString& login, const GroupFields& f);
// Removes an operator or a group found by its login.
Outcome deleteEntry(data::Context& ctx, accesskit::Handle h, const QString& login);

} // namespace signon
