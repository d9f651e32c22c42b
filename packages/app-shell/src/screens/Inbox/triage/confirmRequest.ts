import { create } from "zustand";

export interface ConfirmRequest {
  title: string;
  body: string;
  confirmLabel: string;
  onConfirm: () => void;
}

interface ConfirmRequestStore {
  request: ConfirmRequest | null;
  ask(request: ConfirmRequest): void;
  settle(confirmed: boolean): void;
}

/** The one pending question of the inbox menus ("Empty Trash" asks before it destroys mail). */
export const useConfirmRequestStore = create<ConfirmRequestStore>()((set, get) => ({
  request: null,
  ask: (request) => set({ request }),
  settle: (confirmed) => {
    const request = get().request;
    set({ request: null });
    if (confirmed) request?.onConfirm();
  },
}));
