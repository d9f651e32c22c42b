import { useLayoutEffect } from "react";

/** Gives focus back to whatever had it when the caller mounted, once it unmounts. */
export function useRestoreFocus(): void {
  useLayoutEffect(() => {
    const opener = document.activeElement;
    return () => {
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, []);
}
