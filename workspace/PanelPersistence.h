#pragma once

/// Whether an option panel's controls may keep their values in the settings store. A
/// persistable panel seeds the document's settings from the store and writes its controls back
/// when it goes, but only while the user's "PersistOptions" preference is set.
enum class PanelPersistence { Transient, Persistable };
