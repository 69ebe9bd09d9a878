#pragma once

#include <functional>
#include <memory>

// Holds an object weakly so that it can stand in a table without keeping it alive.
//
// Hash and equality use the identity (address) captured when the wrapper was made, so the
// hash of a key never changes while it sits in a table. A wrapper equals the bare object it
// wraps while that object lives, and nothing once it is gone. Tables keyed by wrappers are
// searched with bare objects through Hash and Equal (both transparent):
//     std::unordered_map<QBPDFWeakWrapper<D>, V, QBPDFWeakWrapper<D>::Hash, QBPDFWeakWrapper<D>::Equal>
// Copyable; reading object() is thread-safe as std::weak_ptr is.
template<typename T>
class QBPDFWeakWrapper
{
public:
    QBPDFWeakWrapper() = default;
    explicit QBPDFWeakWrapper(const std::shared_ptr<T> &object) : m_object(object), m_identity(object.get()) {}
    static QBPDFWeakWrapper wrapObject(const std::shared_ptr<T> &object) { return QBPDFWeakWrapper(object); }

    // The object while it lives, else null.
    std::shared_ptr<T> object() const { return m_object.lock(); }
    void setObject(const std::shared_ptr<T> &object) { *this = QBPDFWeakWrapper(object); }
    bool isEmpty() const { return m_identity == nullptr; }

    size_t hash() const { return std::hash<const T *>()(m_identity); }
    // True when `other` is the wrapped object and it still lives.
    bool isEqual(const std::shared_ptr<T> &other) const { return other && other.get() == m_identity && !m_object.expired(); }
    // Wrappers compare by captured identity (also once the object is gone, so a table can
    // still find and erase a dead key).
    bool operator==(const QBPDFWeakWrapper &other) const
    {
        return m_identity == other.m_identity && !m_object.owner_before(other.m_object) && !other.m_object.owner_before(m_object);
    }

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(const QBPDFWeakWrapper &wrapper) const { return wrapper.hash(); }
        size_t operator()(const std::shared_ptr<T> &object) const { return std::hash<const T *>()(object.get()); }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(const QBPDFWeakWrapper &a, const QBPDFWeakWrapper &b) const { return a == b; }
        bool operator()(const QBPDFWeakWrapper &a, const std::shared_ptr<T> &b) const { return a.isEqual(b); }
        bool operator()(const std::shared_ptr<T> &a, const QBPDFWeakWrapper &b) const { return b.isEqual(a); }
    };

private:
    std::weak_ptr<T> m_object;
    const T *m_identity = nullptr;
};
