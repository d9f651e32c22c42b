import { registerShellSlot } from "../../../shells/shellSlots";
import { registerInboxNeighbours } from "../../../stores/inbox/inboxNeighbours";
import { isSearchActive, useSearchStore } from "../../../stores/searchStore";
import { SearchResultsList } from "./SearchResultsList";

/** Installs the results list in place of the message list, and lets the store end a search. */
export function registerGlobalSearch(): void {
  registerShellSlot("searchResults", SearchResultsList);
  registerInboxNeighbours({
    searchShowing: () => isSearchActive(useSearchStore.getState()),
    clearSearch: () => useSearchStore.getState().clearSearch(),
  });
}
