#pragma once

#include "platform/access/Password.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace accesskit {

// The sign-on handle that the frame keeps in APPNUM; 0: nobody is signed on.
using Handle = std::int32_t;

// The typeface of the kit's windows, as the libraries announce it.
struct KitFont {
    QString family;
    int points = 0;
    int weight = 0; // 400 normal, 700 bold
};

// The kit's process-wide state: who is signed on under which handle, the
// refused sign-ons in a row, and the settings of this process. The stored
// operators are never cached here, so a change by another station counts at once.
class Session {
public:
    using Clock = std::chrono::steady_clock;

    // How the kit tells time and waits; tests pass a clock that moves only when waited on.
    struct Timing {
        std::function<Clock::time_point()> now;
        std::function<void(std::chrono::milliseconds)> wait;
    };

    // Who a handle stands for: an operator by number and folded login (numbers
    // of removed entries are given again), or, when the kit knew no operator at
    // sign-on, nobody in particular with every right (the first start, before a
    // supervisor has been added).
    struct SignOn {
        int number = 0;
        QString login;
        bool unrestricted = false;
    };

    static Session& instance();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Back to the state of a fresh process.
    void reset();

    void setHashCost(HashCost cost);
    HashCost hashCost() const;
    void setTiming(Timing timing);

    Handle open(SignOn who);
    std::optional<SignOn> find(Handle h) const;
    // Another operator under the same handle; false when the handle is not signed on.
    bool rebind(Handle h, SignOn who);
    void close(Handle h);
    bool isSignedOn(int number) const;

    // A refused sign-on or password: waits as long as the refusals in a row have earned.
    void refused();
    // A password that was right: the next refusal starts from the shortest wait again.
    void accepted();
    // The wait after the n-th refusal in a row: half a second, doubling, at most eight.
    static std::chrono::milliseconds delayAfter(int refusals);
    // Refusals further apart than this are no longer in a row.
    static constexpr std::chrono::minutes quietPeriod{15};

    // A hash of no one's password, checked when a login is unknown, so that an
    // unknown login takes as long to refuse as a wrong password.
    std::string decoyHash();

    // What the libraries announce at start-up for the kit's windows.
    void setFolder(const QString& folder);
    QString folder() const;
    void setFont(const KitFont& font);
    KitFont font() const;
    void setLogo(const QString& picture);
    QString logo() const;

private:
    Session();
    void clear();

    mutable std::mutex mutex_;
    HashCost cost_ = HashCost::Interactive;
    Timing timing_;
    std::map<Handle, SignOn> signOns_;
    Handle lastHandle_ = 0;
    int refusals_ = 0;
    std::optional<Clock::time_point> lastRefusal_;
    std::string decoy_;
    QString folder_;
    KitFont font_;
    QString logo_;
};

} // namespace accesskit
