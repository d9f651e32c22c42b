import { useCallback } from "react";

import { useInboxStore } from "../stores/inboxStore";
import {
  pickThemeChoice,
  THEME_CHOICES,
  themeChoiceStateForId,
  type ThemeChoice,
  type ThemeChoiceId,
} from "./themeChoices";

/** Writes a choice's variant and mode in one store update, so the settings are written once. */
export function applyThemeChoiceToStore(id: ThemeChoiceId): void {
  useInboxStore.setState(themeChoiceStateForId(id));
}

export function useThemeChoice(): {
  current: ThemeChoiceId;
  choices: readonly ThemeChoice[];
  pick: (id: ThemeChoiceId) => void;
} {
  const variant = useInboxStore((state) => state.themeVariant);
  const mode = useInboxStore((state) => state.themeMode);
  const pick = useCallback((id: ThemeChoiceId) => applyThemeChoiceToStore(id), []);
  return { current: pickThemeChoice(variant, mode), choices: THEME_CHOICES, pick };
}
