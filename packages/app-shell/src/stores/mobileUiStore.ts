import { create } from "zustand";

interface MobileUiState {
  mobileToastBottomOffset: number;
  mobileSelectModeActive: boolean;
  mobileTabBarCollapsed: boolean;
  setMobileToastBottomOffset(px: number): void;
  setMobileSelectModeActive(active: boolean): void;
  setMobileTabBarCollapsed(collapsed: boolean): void;
}

/** Phone-only coordination flags; each setter writes only a change. */
export const useMobileUiStore = create<MobileUiState>()((set, get) => ({
  mobileToastBottomOffset: 0,
  mobileSelectModeActive: false,
  mobileTabBarCollapsed: false,
  setMobileToastBottomOffset: (px) => {
    const offset = Math.max(0, Math.round(px));
    if (get().mobileToastBottomOffset !== offset) set({ mobileToastBottomOffset: offset });
  },
  setMobileSelectModeActive: (active) => {
    if (get().mobileSelectModeActive !== active) set({ mobileSelectModeActive: active });
  },
  setMobileTabBarCollapsed: (collapsed) => {
    if (get().mobileTabBarCollapsed !== collapsed) set({ mobileTabBarCollapsed: collapsed });
  },
}));
