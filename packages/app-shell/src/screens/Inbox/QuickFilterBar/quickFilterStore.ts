import { create } from "zustand";

export interface QuickFilters {
  unread: boolean;
  starred: boolean;
  inContacts: boolean;
  tags: boolean;
  attachments: boolean;
}
export type QuickFilterKey = keyof QuickFilters;

export interface QuickFilterTextScope {
  sender: boolean;
  recipients: boolean;
  subject: boolean;
  body: boolean;
}
export type QuickFilterScopeKey = keyof QuickFilterTextScope;

export type EscapeRelaxStep = "cleared-filters" | "cleared-text" | "hidden" | "noop";

export interface QuickFilterState {
  visible: boolean;
  filters: QuickFilters;
  text: string;
  textScope: QuickFilterTextScope;
  sticky: boolean;
  show(): void;
  hide(): void;
  toggleVisible(): void;
  toggleFilter(key: QuickFilterKey): void;
  setText(text: string): void;
  toggleScope(key: QuickFilterScopeKey): void;
  setSticky(value: boolean): void;
  /** One step back towards the unfiltered list: toggles, then text, then the bar itself. */
  escapeRelax(): EscapeRelaxStep;
  onMailboxSwitch(): void;
  reset(): void;
}

export const NO_FILTERS: Readonly<QuickFilters> = Object.freeze({
  unread: false,
  starred: false,
  inContacts: false,
  tags: false,
  attachments: false,
});
export const ALL_SCOPES: Readonly<QuickFilterTextScope> = Object.freeze({
  sender: true,
  recipients: true,
  subject: true,
  body: true,
});

export const anyFilterOn = (filters: QuickFilters): boolean => Object.values(filters).some(Boolean);

const INITIAL = { visible: false, filters: NO_FILTERS, text: "", textScope: ALL_SCOPES, sticky: false };

export const useQuickFilterStore = create<QuickFilterState>()((set, get) => ({
  ...INITIAL,
  show: () => set({ visible: true }),
  hide: () => set({ visible: false }),
  toggleVisible: () => set({ visible: !get().visible }),
  toggleFilter: (key) => set({ filters: { ...get().filters, [key]: !get().filters[key] } }),
  setText: (text) => set({ text }),
  toggleScope: (key) => set({ textScope: { ...get().textScope, [key]: !get().textScope[key] } }),
  setSticky: (sticky) => set({ sticky }),
  escapeRelax: () => {
    const { filters, text, visible } = get();
    if (anyFilterOn(filters)) {
      set({ filters: NO_FILTERS });
      return "cleared-filters";
    }
    if (text !== "") {
      set({ text: "" });
      return "cleared-text";
    }
    if (visible) {
      set({ visible: false });
      return "hidden";
    }
    return "noop";
  },
  onMailboxSwitch: () => {
    if (!get().sticky) set({ filters: NO_FILTERS, text: "" });
  },
  reset: () => set(INITIAL),
}));
