/*
 * Implements Add for the automation face of record collections: the model array appends the
 * records, and the first new item is returned wrapped in its face. The member table puts Add
 * beside the framework's Remove.
 */
#include "vision/core/records/record_collection_face.h"

#include "framework/errors/errors.h"
#include "vision/core/records/record_array.h"

RK_IMPLEMENT_ABSTRACT(COleRkTavoObjects, COleCollection, "COleRkTavoObjects")

IDispatch* COleRkTavoObjects::Add(Optional numItems) {
    // Without an argument one item is added. Adding 3 to a collection of 2 makes items 2 to 4 and
    // returns item 2's face.
    const long count = numItems.GetLong(1);
    if (count <= 0) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
    auto* array = static_cast<CRkTavoObjectArray*>(GetObject(TRUE));
    CRkObject* item = array->AddItems(count);
    return Wrapper()(GetControl(), item, GetExtraObject());
}

const automation::AutomationClass kTavoObjectsClass = automation::Interface<COleRkTavoObjects>(
    "RkTavoObjects", {.help = "What a collection of reports or data items answers to.", .hidden = true},
    {
        automation::Method(257, "Remove", &COleCollection::Remove, "Element",
                           "Removes the specified item from the collection."),
        automation::Method(512, "Add", &COleRkTavoObjects::Add, "[NumItems]",
                           "Adds an object to the collection and returns the new object."),
    },
    &kCollectionClass);
