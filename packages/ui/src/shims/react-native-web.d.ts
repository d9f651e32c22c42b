// The cross-platform view layer ships no type declarations; these cover the
// parts the page uses.
declare module "react-native-web" {
  import type { CSSProperties, ComponentType, ReactNode, Ref } from "react";

  type Style = CSSProperties | Style[] | false | null | undefined;

  interface AccessibleProps {
    role?: string;
    "aria-label"?: string;
    "aria-level"?: number;
    "aria-hidden"?: boolean;
    "aria-checked"?: boolean;
    "aria-disabled"?: boolean;
    "aria-modal"?: boolean;
    "aria-keyshortcuts"?: string;
    tabIndex?: 0 | -1;
  }

  interface PointerProps {
    onMouseEnter?: () => void;
    onMouseLeave?: () => void;
    onLayout?: (event: {
      nativeEvent: { layout: { x: number; y: number; width: number; height: number } };
    }) => void;
  }

  export interface ViewProps extends AccessibleProps, PointerProps {
    style?: Style;
    children?: ReactNode;
    testID?: string;
    pointerEvents?: "auto" | "none" | "box-none" | "box-only";
    ref?: Ref<HTMLElement>;
  }
  export interface TextProps extends ViewProps {
    numberOfLines?: number;
    selectable?: boolean;
  }
  export interface PressableState {
    pressed: boolean;
    hovered: boolean;
    focused: boolean;
  }
  export interface PressableProps extends Omit<ViewProps, "style" | "children"> {
    onPress?: () => void;
    onHoverIn?: () => void;
    onHoverOut?: () => void;
    disabled?: boolean;
    style?: Style | ((state: PressableState) => Style);
    children?: ReactNode | ((state: PressableState) => ReactNode);
  }
  export interface ScrollViewProps extends ViewProps {
    contentContainerStyle?: Style;
  }

  export const View: ComponentType<ViewProps>;
  export const Text: ComponentType<TextProps>;
  export const Pressable: ComponentType<PressableProps>;
  export const ScrollView: ComponentType<ScrollViewProps>;
  export const Platform: {
    OS: "web" | "ios" | "android" | "windows" | "macos";
  };
  export const StyleSheet: {
    create<T extends Record<string, CSSProperties>>(styles: T): T;
  };
}
