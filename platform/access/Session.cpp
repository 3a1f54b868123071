/*
 * Keeps the process-wide sign-on state behind one mutex: the handles and whom they stand for, the
 * run of refusals, the decoy hash and the announced settings. Getters return copies, so callers
 * hold nothing that points into the guarded state. The slow steps, waiting after a refusal and
 * hashing the decoy, run outside the lock.
 */
#include "platform/access/Session.h"

#include <algorithm>
#include <thread>

namespace accesskit {

Session& Session::instance()
{
    static Session s;
    return s;
}

Session::Session()
{
    clear();
}

// Takes no lock: reset() already holds the mutex, which is not recursive, and in the constructor
// nobody else has the object yet.
void Session::clear()
{
    cost_ = HashCost::Interactive;
    timing_ = {[] { return Clock::now(); }, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
    signOns_.clear();
    lastHandle_ = 0;
    refusals_ = 0;
    lastRefusal_.reset();
    decoy_.clear();
    folder_.clear();
    font_ = {};
    logo_.clear();
}

void Session::reset()
{
    std::lock_guard lock(mutex_);
    clear();
}

void Session::setHashCost(HashCost cost)
{
    std::lock_guard lock(mutex_);
    // A decoy hashed at the old cost would take a different time to check than a password hashed
    // at the new one.
    if (cost != cost_)
        decoy_.clear();
    cost_ = cost;
}

HashCost Session::hashCost() const
{
    std::lock_guard lock(mutex_);
    return cost_;
}

void Session::setTiming(Timing timing)
{
    std::lock_guard lock(mutex_);
    timing_ = std::move(timing);
}

// Counts up before use, so the first handle is 1 and 0 stays free to mean nobody.
Handle Session::open(SignOn who)
{
    std::lock_guard lock(mutex_);
    // Handles are never reused in a process, so a stale one cannot act for a newer sign-on.
    const Handle h = ++lastHandle_;
    signOns_[h] = who;
    return h;
}

std::optional<Session::SignOn> Session::find(Handle h) const
{
    std::lock_guard lock(mutex_);
    auto it = signOns_.find(h);
    if (it == signOns_.end())
        return std::nullopt;
    return it->second;
}

// Never adds an entry, so a handle closed meanwhile stays closed.
bool Session::rebind(Handle h, SignOn who)
{
    std::lock_guard lock(mutex_);
    auto it = signOns_.find(h);
    if (it == signOns_.end())
        return false;
    it->second = who;
    return true;
}

void Session::close(Handle h)
{
    std::lock_guard lock(mutex_);
    signOns_.erase(h);
}

bool Session::isSignedOn(int number) const
{
    std::lock_guard lock(mutex_);
    // An unrestricted sign-on stands for no operator, so its number is not compared.
    return std::any_of(signOns_.begin(), signOns_.end(),
                       [number](const auto& s) { return !s.second.unrestricted && s.second.number == number; });
}

std::chrono::milliseconds Session::delayAfter(int refusals)
{
    // The first refusal gives 500 ms, the third 500 * 4 = 2 seconds, the fifth and later ones 500
    // * 16 = 8 seconds. A count of 0 is clamped to the shortest wait.
    const int doublings = std::clamp(refusals - 1, 0, 4);
    return std::chrono::milliseconds(500) * (1 << doublings);
}

void Session::refused()
{
    std::chrono::milliseconds delay;
    std::function<void(std::chrono::milliseconds)> wait;
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = timing_.now();
        // A refusal exactly quietPeriod after the last still counts as in a row. The time is taken
        // before the wait, so the wait itself is part of the gap.
        if (lastRefusal_ && now - *lastRefusal_ > quietPeriod)
            refusals_ = 0;
        ++refusals_;
        lastRefusal_ = now;
        delay = delayAfter(refusals_);
        // Copied under the lock, since setTiming() may replace the function while this thread
        // waits.
        wait = timing_.wait;
    }
    // Not under the lock: other windows may ask for rights meanwhile.
    wait(delay);
}

void Session::accepted()
{
    std::lock_guard lock(mutex_);
    refusals_ = 0;
    lastRefusal_.reset();
}

std::string Session::decoyHash()
{
    HashCost cost;
    {
        std::lock_guard lock(mutex_);
        if (!decoy_.empty())
            return decoy_;
        cost = cost_;
    }
    std::string h = hashPassword(QStringLiteral("no one's password"), cost);
    std::lock_guard lock(mutex_);
    // Two threads may both get here; the first keeps its hash for later calls. If the cost changed
    // during hashing, the result is returned but not kept.
    if (decoy_.empty() && cost == cost_)
        decoy_ = h;
    return h;
}

void Session::setFolder(const QString& folder)
{
    std::lock_guard lock(mutex_);
    folder_ = folder;
}

QString Session::folder() const
{
    std::lock_guard lock(mutex_);
    return folder_;
}

void Session::setFont(const KitFont& font)
{
    std::lock_guard lock(mutex_);
    font_ = font;
}

KitFont Session::font() const
{
    std::lock_guard lock(mutex_);
    return font_;
}

void Session::setLogo(const QString& picture)
{
    std::lock_guard lock(mutex_);
    logo_ = picture;
}

QString Session::logo() const
{
    std::lock_guard lock(mutex_);
    return logo_;
}

} // namespace accesskit
