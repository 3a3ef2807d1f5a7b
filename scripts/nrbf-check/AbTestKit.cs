// A class of the same name, members and library name as the A/B-test values the app stores, so
// that the serialiser writes and resolves the same type names.
using System;

namespace Orvix.Kit.AbtestKit {

[Serializable]
public class AbTestValue {
    public string key;
    public string variation;
    public bool local;

    public AbTestValue(string key, string variation, bool local) {
        this.key = key;
        this.variation = variation;
        this.local = local;
    }
}

}
