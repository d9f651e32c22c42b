import { createElement, useEffect } from "react";
import { create } from "zustand";

import { SidebarTitleBarControls } from "./SidebarTitleBarControls";

/** Whether the inbox's top bar is showing, so the window's title bar draws the sidebar controls. */
export const useTitleBarControlsPresence = create<{ shown: number }>()(() => ({ shown: 0 }));

export function useAnnounceTitleBarControls(active: boolean): void {
  useEffect(() => {
    if (!active) return undefined;
    useTitleBarControlsPresence.setState((state) => ({ shown: state.shown + 1 }));
    return () => useTitleBarControlsPresence.setState((state) => ({ shown: state.shown - 1 }));
  }, [active]);
}

/** The sidebar controls where the window's title bar puts them: only while the inbox's bar shows. */
export function InboxTitleBarControls() {
  const shown = useTitleBarControlsPresence((state) => state.shown > 0);
  return shown ? createElement(SidebarTitleBarControls) : null;
}
