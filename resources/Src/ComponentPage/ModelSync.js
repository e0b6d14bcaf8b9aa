.pragma library

// Keeps a ListModel of row places as long as a list, adding or removing
// places at the end only, so a list that grows page by page keeps its rows
// (and the view its scroll position). Rows read their entry by index.
function resize(model, length) {
    if (model.count > length)
        model.remove(length, model.count - length)
    while (model.count < length)
        model.append({ "place": model.count })
}
