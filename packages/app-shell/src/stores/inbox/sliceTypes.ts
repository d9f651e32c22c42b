import type { StateCreator } from "zustand";

import type { InboxState } from "./inboxState";

/** A slice of the inbox store, written against the whole store's state. */
export type InboxSliceCreator<Slice> = StateCreator<InboxState, [], [], Slice>;
