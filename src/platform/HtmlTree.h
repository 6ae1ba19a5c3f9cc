#pragma once

#include <myhtml/myhtml.h>
#include <myhtml/tree.h>

// Reading myhtml's tree in this folder: its records read straight from the installed tree header
// (every page walk reads them for each node, where a library call each time would cost more than
// the reading), and a walk over a subtree without recursion.
namespace platform::html::detail {

using Node = myhtml_tree_node_t;

inline myhtml_tag_id_t tagOf(const Node* node)
{
    return node->tag_id;
}

inline bool isElement(const Node* node)
{
    return tagOf(node) >= MyHTML_TAG_A;
}

inline Node* firstChild(const Node* node)
{
    return node->child;
}

inline Node* nextSibling(const Node* node)
{
    return node->next;
}

inline Node* parentOf(const Node* node)
{
    return node->parent;
}

// What a walk does with a node it enters.
enum class Visit {
    Skip,     // not into its children
    Descend,  // into its children, then leave(node)
    Stop,     // end the whole walk at once
};

// Visits `start` and its subtree in document order without recursion (the tree's own links lead
// down, across and back up). `enter(node)` says what to do with each node; `leave(node)` follows
// once the children of a node entered with Descend are done. Only elements are descended into.
template <class Enter, class Leave>
void walk(const Node* start, Enter&& enter, Leave&& leave)
{
    const Visit first = enter(start);
    if (first != Visit::Descend || !isElement(start))
        return;
    const Node* current = start;
    const Node* child = firstChild(start);
    for (;;) {
        if (child) {
            const Visit visit = enter(child);
            if (visit == Visit::Stop)
                return;
            if (visit == Visit::Descend && isElement(child)) {
                current = child;
                child = firstChild(child);
            } else {
                child = nextSibling(child);
            }
            continue;
        }
        leave(current);
        if (current == start)
            return;
        child = nextSibling(current);
        current = parentOf(current);
    }
}

}  // namespace platform::html::detail
